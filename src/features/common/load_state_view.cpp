#include "features/common/load_state_view.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_spinner.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

QWidget* centred(QWidget* inner, QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

// A word-wrapped text as wide as the page, its lines centred: the page gives it the height its
// lines take at that width. (Centred as a widget, it would be laid out at its own narrower width
// but given the height of one line at the page's, and show only its first line.)
QWidget* centredText(QLabel* text, QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

}  // namespace

LoadStateView::LoadStateView(QWidget* content, QWidget* empty, QWidget* parent) : LoadStateView(parent)
{
    setPages(content, empty);
}

LoadStateView::LoadStateView(QWidget* parent) : QStackedWidget(parent)
{
    const AppTheme theme = AppTheme::light();
    // Each part is made in the page it stays in.
    auto* loadingPage = new QWidget(this);
    auto* spinner = new BusySpinner(QColor::fromRgba(theme.primary), 28, loadingPage);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    spinner->setAccessibleName(tr("Loading"));
    auto* errorPage = new QWidget(this);
    error_ = new QLabel(errorPage);
    error_->setObjectName(QStringLiteral("loadError"));
    // A server's or the database's text: shown as written, never as markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(*error_, TextRole::Body);
    setTextTone(*error_, TextTone::Danger);
    // In the order of Showing.
    addWidget(centred(spinner, loadingPage));
    addWidget(centredText(error_, errorPage));
}

void LoadStateView::setPages(QWidget* content, QWidget* empty)
{
    addWidget(empty);
    addWidget(content);
    showLoading();
}

void LoadStateView::showLoading()
{
    showPage(Showing::Loading);
}

void LoadStateView::showError(const QString& message)
{
    error_->setText(QStringLiteral("Error: ") + message);
    showPage(Showing::Error);
}

void LoadStateView::showValue(bool empty)
{
    showPage(empty ? Showing::Empty : Showing::Content);
}

QString LoadStateView::errorText() const
{
    return showing_ == Showing::Error ? error_->text() : QString();
}

void LoadStateView::showPage(Showing page)
{
    showing_ = page;
    setCurrentIndex(int(page));
}

}  // namespace virav
