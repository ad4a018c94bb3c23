#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Two pseudo-terminals joined by socat: what is written to one can be read from the other,
// like the two ends of a serial cable.
class SocatPtyPair {
public:
    SocatPtyPair();
    ~SocatPtyPair();
    SocatPtyPair(const SocatPtyPair&) = delete;
    SocatPtyPair& operator=(const SocatPtyPair&) = delete;

    bool isReady() const { return !m_sendEnd.isEmpty() && !m_receiveEnd.isEmpty(); }
    QString error() const { return m_error; }
    // The device the code under test writes to.
    QString sendEnd() const { return m_sendEnd; }
    // The device the test reads from.
    QString receiveEnd() const { return m_receiveEnd; }

private:
    QProcess m_socat;
    QString m_sendEnd;
    QString m_receiveEnd;
    QString m_error;
};

// The receiving end, opened before anything is sent so that no byte is missed, and read all along
// on a thread of its own, as a device on the line would: a writer is never held up by bytes the
// test has not asked for yet (the terminals and socat hold only so much, less on a busy machine).
class PtyReader {
public:
    explicit PtyReader(const SocatPtyPair& pair);
    ~PtyReader();
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    bool isOpen() const;
    // Writes an end marker into the send end and returns every byte received before it, so
    // that the test sees exactly what arrived, nothing more and nothing less.
    QByteArray takeEverythingSent();

private:
    void readAlong();

    const SocatPtyPair& m_pair;
    int m_fd = -1;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    QByteArray m_received; // read and not yet taken
    std::atomic<bool> m_stop{false};
    std::thread m_reading;
};

// A customer display on a pseudo-terminal pair, read from its far end.
class DisplayWire {
public:
    DisplayWire() : m_reader(m_wire) {}
    bool ready() const { return m_wire.isReady() && m_reader.isOpen(); }
    QString port() const { return m_wire.sendEnd(); }
    // What arrives until text shows (5 s at most); with no text, what arrives in 400 ms.
    QByteArray until(const char* text);

private:
    SocatPtyPair m_wire;
    PtyReader m_reader;
};
