#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

namespace virav {

// The coloured line that tells the outcome of an action: green for success, amber for missing or
// invalid input, red for errors, navy otherwise. It floats at the bottom of the widget it belongs
// to, or takes its own room in a layout (a dialog's, where floating would cover its buttons), and
// hides after four seconds; a newer message replaces the one showing. A long message wraps, even
// inside a word, and is cut with "…" past a few lines; the whole of it is in the tooltip.
// Assistive technology reads it as an alert named by the whole message, spoken as each one shows.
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

    void setDuration(int milliseconds) { hideTimer_.setInterval(milliseconds); }
    // Keeps the message showing now until it is replaced or hidden.
    void hold() { hideTimer_.stop(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* label_;
    Placement placement_;
    QTimer hideTimer_;
    Tone tone_ = Tone::Neutral;
    QString lastText_;
};

}  // namespace virav
