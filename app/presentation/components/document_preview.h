#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class PagedDocument;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// A preview of a document: its pages as pictures in a scrolling column, under an action bar with
// print, share, the page formats (A4, Letter) and the orientation. Each choice asks build for the
// document again (the document decides its own sheet); the pages are drawn on a worker thread.
class DocumentPreview : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<std::shared_ptr<const PagedDocument>(const QPageSize&, QPageLayout::Orientation)> build;
        std::function<void()> onPrint;
        std::function<void()> onShare;
    };
    explicit DocumentPreview(Options options, QWidget* parent = nullptr);

    // The document shown (none before the first build or when it could not be built).
    std::shared_ptr<const PagedDocument> document() const { return m_document; }
    // How many times the pages were drawn.
    int renderCount() const { return m_renders; }
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> render();
    void retranslate();

    Options m_options;
    std::shared_ptr<const PagedDocument> m_document;
    int m_renders = 0;
    int m_generation = 0;
    QToolButton* m_print = nullptr;
    QToolButton* m_share = nullptr;
    QComboBox* m_format = nullptr;
    QToolButton* m_orientation = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_pages = nullptr;
};
