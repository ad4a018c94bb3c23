#pragma once

#include "app/presentation/state/app_owners.h"

#include <QString>
#include <QWidget>

#include <functional>

class CustomErrorWidget;
class KeptListState;
class QLabel;
class QStackedLayout;
class StaleNotice;

// The body of a list that follows a KeptListState (app/presentation/state/kept_list.h), the same
// for every list: the loader while nothing has been read; the error view with its retry, saying
// whether the server did not answer or answered with an error, when nothing could be read; else
// the list, or its empty text, under a line that says when it is not refreshed and why. An empty
// list is told as having nothing only when it was read so: one kept after a failed read says that
// the list could not be read.
// What a list's body shows for state, with its "not refreshed" line and its error view set for
// it: the loader, the error view, or the list (or its empty view). For bodies of their own
// (KeptListPage is one).
enum class KeptListView { loading, error, list };
KeptListView keptListView(const KeptListState& state, StaleNotice* notice, CustomErrorWidget* error);
// The same for a body of numbered pages: the number of the page to show, listPage for the list.
int keptListPage(const KeptListState& state, StaleNotice* notice, CustomErrorWidget* error, int loadingPage, int errorPage,
                 int listPage);

class KeptListPage : public QWidget {
    Q_OBJECT
public:
    enum Shown { loading, error, empty, content };

    // The empty texts, read in the language in force each time they are shown: the list read
    // holds nothing / the list could not be read.
    struct EmptyTexts {
        std::function<QString()> none;
        std::function<QString()> unread;
    };

    // names: the prefix of the children's object names ("<names>Notice", "<names>Empty"); the
    // error view's retry warns when connectivity says the device is offline.
    KeptListPage(const QString& names, QWidget* content, OwnerRef<ConnectivityCubit> connectivity, std::function<void()> retry,
                 EmptyTexts texts, QWidget* parent = nullptr);

    // Shows the state; empty tells whether the list as shown holds nothing.
    void showList(const KeptListState& state, bool empty);
    Shown shown() const { return m_shown; }
    StaleNotice* notice() const { return m_notice; }
    QLabel* emptyLabel() const { return m_empty; }
    CustomErrorWidget* errorView() const { return m_error; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    EmptyTexts m_texts;
    Shown m_shown = loading;
    QStackedLayout* m_stack;
    CustomErrorWidget* m_error;
    StaleNotice* m_notice;
    QLabel* m_empty;
    QWidget* m_content;
};
