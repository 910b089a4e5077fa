#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace virav {

// The coloured line that tells the outcome of an action: green for success, amber for missing or
// invalid input, red for errors, navy otherwise. It floats at the bottom of the widget it belongs
// to, or takes its own room in a layout (a dialog's, where floating would cover its buttons), and
// hides after four seconds; a newer message replaces the one showing. A warning or an error stays
// longer the longer it is, so that it can be read to its end (by eye or by a screen reader), and
// none hides while the pointer rests on it or it has the focus; a click on it, or Escape while it
// has the focus, dismisses it. A long message wraps, even inside a word, and is cut with "…" past
// a few lines; the whole of it is in the tooltip. Assistive technology reads it as an alert named
// by the whole message, spoken once as each one shows.
class MessageBar : public QFrame {
    Q_OBJECT

public:
    enum class Tone { Neutral, Success, Warning, Error };

    enum class Placement { Floating, InLayout };

    static constexpr int kDefaultDurationMs = 4000;

    // Floating: over owner (a screen) and follows its size. InLayout: the owner puts it in a
    // layout, where it takes room only while it shows.
    explicit MessageBar(QWidget* owner, Placement placement = Placement::Floating);

    void showMessage(const QString& text, Tone tone);
    void success(const QString& text) { showMessage(text, Tone::Success); }
    void warning(const QString& text) { showMessage(text, Tone::Warning); }
    // "Error: " and the message, for failures that no text of the screen explains better.
    void error(const QString& message) { showMessage(QStringLiteral("Error: ") + message, Tone::Error); }

    // What shows now (empty once hidden), and in which tone.
    QString text() const;
    Tone tone() const { return tone_; }
    // The last message shown, even after it hid: what a test reads.
    const QString& lastText() const { return lastText_; }

    // How long a message shows: a short one, or any but a warning or an error, this long; a
    // longer warning or error longer.
    void setDuration(int milliseconds) { duration_ = milliseconds; }
    // How long a message of that text and tone shows.
    int durationFor(const QString& text, Tone tone) const;
    // Keeps the message showing now until it is replaced or hidden.
    void hold() { hideTimer_.stop(); }
    // Takes the keyboard focus, so that the message showing is where the user is (an outcome the
    // focus waited for); it stays while it has the focus, and hands it to `then` when it hides.
    void takeFocus(QWidget& then);
    // Floating and showing, it moves clear of the owner's controls as they are now (some showed
    // after the message did).
    void keepClearOfControls();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void place();
    // Hides when its time is up, unless it is being read.
    void timeUp();

    QLabel* label_;
    Placement placement_;
    QTimer hideTimer_;
    int duration_ = kDefaultDurationMs;
    QPointer<QWidget> focusAfter_;
    Tone tone_ = Tone::Neutral;
    QString lastText_;
};

}  // namespace virav
