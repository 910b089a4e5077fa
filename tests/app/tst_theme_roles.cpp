/*
 * Checks how the light theme's application style sheet draws text roles, tones, surfaces and
 * button variants, and checks the PNG writer used for the style sheet's images. initTestCase
 * installs the theme on qApp once, and every test depends on the style sheet it sets. Labels and
 * buttons are polished before they are read, so that the style sheet has applied its fonts and
 * palette. Visual checks grab widgets into images and compare pixels: enabled against disabled,
 * compact against normal size, and a surface's fill against the tint blended over white. The last
 * test finds the down-arrow image in the style sheet and checks the colour at the chevron's tip.
 */
#include "app/png_file.h"
#include "app/theme_installer.h"
#include "core/theme/app_theme.h"
#include "features/common/form_fields.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace virav;

// These declarations let the enums serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(virav::TextRole)
Q_DECLARE_METATYPE(virav::TextTone)
Q_DECLARE_METATYPE(virav::Surface)

namespace {

QColor textColorOf(QLabel& label)
{
    // The style sheet only reaches a widget's palette when the widget is polished. Without this
    // call, the colour read would be the default palette's.
    label.ensurePolished();
    return label.palette().color(label.foregroundRole());
}

QImage shot(QWidget& widget)
{
    widget.ensurePolished();
    // Resizing to the polished size hint gives buttons with the same text and variant images of
    // equal size, which the disabled-button test requires before comparing pixels.
    widget.resize(widget.sizeHint());
    return widget.grab().toImage();
}

}  // namespace

// Text roles, tones and the button variants as the application style sheet draws them.
class TestThemeRoles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void aRoleGivesItsTypeAndColour_data();
    void aRoleGivesItsTypeAndColour();
    void aToneOverridesTheColourEvenAfterShowing_data();
    void aToneOverridesTheColourEvenAfterShowing();
    void labelsArePlainTextUnlessAsked();
    void aDisabledButtonLooksDisabled_data();
    void aDisabledButtonLooksDisabled();
    void spacingFollowsTheScale();
    void aSurfaceFillsWithItsColour_data();
    void aSurfaceFillsWithItsColour();
    void aCompactButtonIsSmaller();
    void aPngFileReadsBackAsDrawn_data();
    void aPngFileReadsBackAsDrawn();
    void aPngFileThatCannotBeWrittenReportsIt();
    void theDropDownArrowIsDrawnInThePrimaryColour();
};

void TestThemeRoles::aRoleGivesItsTypeAndColour_data()
{
    const AppTheme& theme = AppTheme::light();
    QTest::addColumn<TextRole>("role");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight");
    // Colours are carried as the theme's quint32 RGBA values and turned into QColor only when
    // compared.
    QTest::addColumn<quint32>("color");
    // Display and FieldLabel are checked against literal sizes and weights, and the other rows are
    // checked against the theme's type styles.
    QTest::newRow("display") << TextRole::Display << 26 << 700 << theme.ink;
    QTest::newRow("title") << TextRole::Title << theme.title.size << theme.title.weight << theme.ink;
    QTest::newRow("subtitle") << TextRole::Subtitle << theme.body.size << theme.body.weight << theme.mutedInk;
    QTest::newRow("field label") << TextRole::FieldLabel << 13 << 600 << theme.ink;
    QTest::newRow("section heading") << TextRole::SectionHeading << theme.body.size << theme.smallBold.weight
                                     << theme.ink;
    QTest::newRow("caption") << TextRole::Caption << theme.caption.size << theme.caption.weight << theme.captionInk;
    QTest::newRow("caption strong") << TextRole::CaptionStrong << theme.captionBold.size << theme.captionBold.weight
                                    << theme.captionInk;
    QTest::newRow("small strong") << TextRole::SmallStrong << theme.smallBold.size << theme.smallBold.weight
                                  << theme.hintInk;
}

void TestThemeRoles::aRoleGivesItsTypeAndColour()
{
    QFETCH(TextRole, role);
    QFETCH(int, size);
    QFETCH(int, weight);
    QFETCH(quint32, color);
    // The label has no parent, so the unique_ptr deletes it at the end of the test.
    const std::unique_ptr<QLabel> label(styledLabel(QStringLiteral("Leads"), role));
    label->ensurePolished();
    QCOMPARE(label->font().pixelSize(), size);
    QCOMPARE(label->font().weight(), QFont::Weight(weight));
    QCOMPARE(textColorOf(*label), QColor::fromRgba(color));
}

void TestThemeRoles::aToneOverridesTheColourEvenAfterShowing_data()
{
    const AppTheme& theme = AppTheme::light();
    QTest::addColumn<TextRole>("role");
    QTest::addColumn<TextTone>("tone");
    QTest::addColumn<quint32>("color");
    QTest::newRow("danger body") << TextRole::Body << TextTone::Danger << theme.danger;
    QTest::newRow("success caption") << TextRole::CaptionStrong << TextTone::Success << theme.success;
    QTest::newRow("muted on navy") << TextRole::Caption << TextTone::OnDarkMuted << theme.onDarkMuted;
}

void TestThemeRoles::aToneOverridesTheColourEvenAfterShowing()
{
    QFETCH(TextRole, role);
    QFETCH(TextTone, tone);
    QFETCH(quint32, color);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    QLabel* label = styledLabel(QStringLiteral("Saved."), role, &window);
    layout->addWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor before = textColorOf(*label);
    // The colour is read after the window is shown, so the tone below is applied to a label that
    // has already been polished and laid out.
    QCOMPARE(before, QColor::fromRgba(AppTheme::light().textColor(role)));

    setTextTone(*label, tone);
    QCOMPARE(textColorOf(*label), QColor::fromRgba(color));
    // A tone changes only the colour, so the font size stays the role's.
    QCOMPARE(label->font().pixelSize(), AppTheme::light().textStyle(role).size);  // the role stays

    clearTextTone(*label);
    // Clearing the tone brings back the exact role colour that was read before the tone was set.
    QCOMPARE(textColorOf(*label), before);
}

void TestThemeRoles::labelsArePlainTextUnlessAsked()
{
    // The text holds both a real tag and angle-bracketed text that is not a tag. As rich text, one
    // would be read as markup.
    const QString markup = QStringLiteral("<b>hub down</b> <CH Name>");
    const std::unique_ptr<QLabel> byRole(styledLabel(markup, TextRole::Label));
    const std::unique_ptr<QLabel> heading(sectionHeading(markup));
    const std::unique_ptr<QLabel> toned(styledLabel(markup, TextRole::Label, TextTone::Danger));
    // All three ways of making a label must keep plain text and leave the string unchanged.
    for (QLabel* label : {byRole.get(), heading.get(), toned.get()}) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), markup);
    }
    // Shown as typed: the tags take room, unlike the same text read as markup.
    const std::unique_ptr<QLabel> rich(styledLabel(markup, TextRole::Label));
    rich->setTextFormat(Qt::RichText);
    // The same string made rich only to compare widths: literal tags make the plain label wider.
    QVERIFY(byRole->sizeHint().width() > rich->sizeHint().width());
}

void TestThemeRoles::aDisabledButtonLooksDisabled_data()
{
    QTest::addColumn<QString>("variant");
    // An empty variant means the style property is never set, so the default primary look is
    // drawn.
    QTest::newRow("primary") << QString();
    QTest::newRow("outlined") << QString::fromLatin1(AppTheme::kOutlinedButton);
    QTest::newRow("danger outlined") << QString::fromLatin1(AppTheme::kDangerOutlinedButton);
    QTest::newRow("danger") << QString::fromLatin1(AppTheme::kDangerButton);
    QTest::newRow("accent") << QString::fromLatin1(AppTheme::kAccentButton);
    QTest::newRow("success outlined") << QString::fromLatin1(AppTheme::kSuccessOutlinedButton);
    QTest::newRow("success slim") << QString::fromLatin1(AppTheme::kSuccessSlimButton);
    QTest::newRow("danger slim") << QString::fromLatin1(AppTheme::kDangerSlimButton);
}

void TestThemeRoles::aDisabledButtonLooksDisabled()
{
    QFETCH(QString, variant);
    QPushButton enabled(QStringLiteral("Compliance"));
    QPushButton disabled(QStringLiteral("Compliance"));
    for (QPushButton* button : {&enabled, &disabled}) {
        if (!variant.isEmpty())
            button->setProperty(AppTheme::kButtonStyleProperty, variant);
        // Neither button can take focus, so the only difference between the two grabs is the
        // enabled state.
        button->setFocusPolicy(Qt::NoFocus);
    }
    disabled.setEnabled(false);
    const QImage on = shot(enabled);
    const QImage off = shot(disabled);
    QCOMPARE(off.size(), on.size());
    // The text itself is drawn in another colour, not only the frame.
    const QPoint middle(on.width() / 2, on.height() / 2);
    // The middle row crosses the text, so the count shows whether the text colour changed and not
    // only the border. For a 120-pixel-wide button, more than 12 pixels must differ.
    int differing = 0;
    for (int x = 0; x < on.width(); ++x) {
        if (on.pixel(x, middle.y()) != off.pixel(x, middle.y()))
            ++differing;
    }
    QVERIFY2(differing > on.width() / 10, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(on.width())));
}

void TestThemeRoles::spacingFollowsTheScale()
{
    QWidget box;
    auto* layout = new QHBoxLayout(&box);
    setLayoutSpacing(*layout, Space::Medium);
    setLayoutMargins(*layout, Space::Section, Space::Small);
    // The two-argument margins form takes horizontal, then vertical: Section gives 24 left and
    // right, and Small gives 8 top and bottom.
    QCOMPARE(layout->spacing(), 12);
    QCOMPARE(layout->contentsMargins(), QMargins(24, 8, 24, 8));
    // The four-argument form takes left, top, right, bottom in that order: None 0, Tight 4, Page
    // 32, XLarge 20.
    setLayoutMargins(*layout, Space::None, Space::Tight, Space::Page, Space::XLarge);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 4, 32, 20));
}

void TestThemeRoles::aSurfaceFillsWithItsColour_data()
{
    const AppTheme& theme = AppTheme::light();
    QTest::addColumn<Surface>("surface");
    QTest::addColumn<quint32>("color");
    QTest::newRow("tinted box") << Surface::TintedBox << AppTheme::tint(theme.primary, 5);
    QTest::newRow("danger banner") << Surface::DangerBanner << AppTheme::tint(theme.danger, 10);
    QTest::newRow("success panel") << Surface::SuccessPanel << AppTheme::tint(theme.success, 8);
    QTest::newRow("danger panel") << Surface::DangerPanel << AppTheme::tint(theme.danger, 8);
    QTest::newRow("client avatar") << Surface::ClientAvatar << AppTheme::tint(theme.primary, 8);
    QTest::newRow("rule") << Surface::Rule << theme.divider;
    QTest::newRow("stat box") << Surface::StatBox << AppTheme::tint(theme.primary, 4);
    QTest::newRow("success message") << Surface::MessageSuccess << theme.success;
    QTest::newRow("error message") << Surface::MessageError << theme.danger;
}

void TestThemeRoles::aSurfaceFillsWithItsColour()
{
    QFETCH(Surface, surface);
    QFETCH(quint32, color);
    QWidget page;
    // An opaque white page under the box gives a translucent surface a known colour to blend with.
    page.setAutoFillBackground(true);
    QPalette white = page.palette();
    white.setColor(QPalette::Window, Qt::white);
    page.setPalette(white);
    auto* box = new QWidget(&page);
    box->setGeometry(0, 0, 60, 60);
    setSurface(*box, surface);
    page.resize(60, 60);
    const QImage image = page.grab().toImage();
    // Over white, as a tint shows.
    const QColor over = QColor::fromRgba(color);
    const double alpha = over.alphaF();
    // Each channel is blended over white as c·a + (1−a). For example, with alpha 0.1 a channel of
    // 0 becomes 0.9, which is about 230 of 255. The check allows a difference of 2 per channel for
    // rounding.
    const QColor expected =
        QColor::fromRgbF(float(over.redF() * alpha + (1 - alpha)), float(over.greenF() * alpha + (1 - alpha)),
                         float(over.blueF() * alpha + (1 - alpha)));
    const QColor centre = image.pixelColor(30, 30);
    QVERIFY2(qAbs(centre.red() - expected.red()) <= 2 && qAbs(centre.green() - expected.green()) <= 2 &&
                 qAbs(centre.blue() - expected.blue()) <= 2,
             qPrintable(centre.name() + QStringLiteral(" for ") + expected.name()));
}

void TestThemeRoles::aCompactButtonIsSmaller()
{
    QPushButton normal(QStringLiteral("Payment"));
    QPushButton compact(QStringLiteral("Payment"));
    // The property is set before polishing, so the style sheet's compact rule matches when the
    // style is first applied.
    compact.setProperty(AppTheme::kCompactButtonProperty, true);
    normal.ensurePolished();
    compact.ensurePolished();
    QVERIFY(compact.sizeHint().height() < normal.sizeHint().height());
    QVERIFY(compact.sizeHint().width() < normal.sizeHint().width());
}

void TestThemeRoles::aPngFileReadsBackAsDrawn_data()
{
    QTest::addColumn<QImage>("image");
    // Drawn as the style sheet's arrows are: antialiased strokes on transparency, so the edges
    // carry partial alpha.
    QImage stroke(24, 24, QImage::Format_ARGB32_Premultiplied);
    // The premultiplied image starts fully transparent, so only the stroke and its antialiased
    // edges carry alpha.
    stroke.fill(Qt::transparent);
    {
        QPainter painter(&stroke);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x1f, 0x4e, 0x9a), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, 20), QPointF(20, 4));
    }
    QTest::newRow("antialiased stroke") << stroke;
    QImage single(1, 1, QImage::Format_RGB32);
    single.fill(QColor(10, 200, 30));
    QTest::newRow("one opaque pixel") << single;
    // Rows of an odd width and every alpha step, so a row that runs into the next shows.
    QImage ramp(7, 3, QImage::Format_ARGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixelColor(x, y, QColor(x * 40, y * 100, 255 - x * 30, x * 42));
    QTest::newRow("odd width, alpha ramp") << ramp;
}

void TestThemeRoles::aPngFileReadsBackAsDrawn()
{
    QFETCH(QImage, image);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(writePngFile(image, path));
    QImage read;
    QVERIFY(read.load(path, "png"));  // Qt's own decoder checks the chunks' checksums
    QCOMPARE(read.size(), image.size());
    // Both images are converted to one format, so that RGB32 and premultiplied inputs compare by
    // their pixel values.
    QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
}

void TestThemeRoles::aPngFileThatCannotBeWrittenReportsIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The writer does not create missing folders, so this write fails.
    QVERIFY(!writePngFile(image, dir.filePath(QStringLiteral("missing/folder/picture.png"))));
    // A null image is refused, and the next line checks that no file is left behind.
    QVERIFY(!writePngFile(QImage(), dir.filePath(QStringLiteral("empty.png"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("empty.png"))));
}

void TestThemeRoles::theDropDownArrowIsDrawnInThePrimaryColour()
{
    // The capture is the quoted path that ends in arrow-down.png, taken from the installed style
    // sheet's image url.
    static const QRegularExpression url(QStringLiteral("image: url\\(\"([^\"]*arrow-down\\.png)\"\\)"));
    const QRegularExpressionMatch match = url.match(qApp->styleSheet());
    QVERIFY2(match.hasMatch(), "the style sheet names no down arrow");
    QImage arrow;
    QVERIFY(arrow.load(match.captured(1)));
    QCOMPARE(arrow.size(), QSize(24, 24));
    // Opposite corners are expected to be fully transparent, outside the drawn chevron.
    QCOMPARE(arrow.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(arrow.pixelColor(23, 23).alpha(), 0);
    // The tip of the chevron, under the middle of its stroke.
    const QColor tip = arrow.pixelColor(12, 15);
    QCOMPARE(tip.alpha(), 255);
    // rgb() drops alpha, so only the colour channels are compared with the theme's primary.
    QCOMPARE(tip.rgb(), QColor::fromRgba(AppTheme::light().primary).rgb());
}

QTEST_MAIN(TestThemeRoles)
#include "tst_theme_roles.moc"
