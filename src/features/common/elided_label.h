#pragma once

#include <QLabel>

namespace virav {

// A one-line label that cuts its text with an ellipsis to the width it is given. Its text is plain,
// like every label of the kit: a merged message or a name shows "<Address>" as written.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    // As wide as the whole text: a layout with room shows all of it.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString full_;
};

}  // namespace virav
