#pragma once

class QThreadPool;

// The pool of the application's own work off the UI thread: decoding, sorting and encoding large
// lists, freeing them, reading pictures, giving freed memory back. It is not Qt's global pool:
// the raster paint engine fills large areas in parts there while the UI thread waits for them,
// so a frame queued behind a long job of ours would stay unpainted until it ends. It leaves one
// core to the UI thread. Its jobs are done before the application object goes, as Qt's are.
QThreadPool& workPool();
