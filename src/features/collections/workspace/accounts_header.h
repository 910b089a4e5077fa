#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QToolButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ElidedLabel;

// The workspace's header row: "Leads" or the client's workspace title, then the buttons of the
// bulk actions, each shown only to the users who may use it.
class AccountsHeader : public QWidget {
    Q_OBJECT

public:
    explicit AccountsHeader(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void importRequested();
    void distributeRequested();
    void clearAllRequested();
    void exportCallingListRequested();
    void importDialerResultsRequested();

private:
    void showTitle();
    void showCapabilities();
    void arrange();

    state::ProviderContainer& container_;
    QWidget* plainTitle_;
    QWidget* clientTitle_;
    QLabel* avatar_;
    ElidedLabel* clientName_;
    QPushButton* fullView_;
    QPushButton* clearAll_;
    QPushButton* distribute_;
    QPushButton* import_;
    QWidget* buttons_;
    QLayout* buttonFlow_;
    QBoxLayout* row_;
};

}  // namespace virav
