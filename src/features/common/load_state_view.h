#pragma once

#include "core/state/async_value.h"

#include <QStackedWidget>

class QLabel;

namespace virav {

// What a list screen shows of an asynchronous value: a spinner while it first loads, "Error: " and
// the message when it failed, its own empty state when there is nothing, otherwise the content. A
// reload keeps the content on screen until the new value arrives, so a refresh does not flicker.
class LoadStateView : public QStackedWidget {
    Q_OBJECT

public:
    enum class Showing { Loading, Error, Empty, Content };

    // Takes ownership of both widgets.
    LoadStateView(QWidget* content, QWidget* empty, QWidget* parent = nullptr);
    // Without its content and empty state yet, for a caller that makes them inside the view (see
    // setPages), where they are styled once rather than again when moved in.
    explicit LoadStateView(QWidget* parent);

    // Once, on a view made without them: takes ownership of both widgets.
    void setPages(QWidget* content, QWidget* empty);

    template <class T, class IsEmpty>
    void follow(const state::AsyncValue<T>& value, IsEmpty isEmpty)
    {
        if (value.hasError() && !value.isLoading())
            showError(value.errorMessage());
        else if (value.hasValue())
            showValue(isEmpty(value.value()));
        else
            showLoading();
    }

    void showLoading();
    void showError(const QString& message);
    void showValue(bool empty);

    Showing showing() const { return showing_; }
    QString errorText() const;

private:
    void showPage(Showing page);

    Showing showing_ = Showing::Loading;
    QLabel* error_;
};

}  // namespace virav
