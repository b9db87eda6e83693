/*
 * Checks a freshly built main window against fixed tables of what it should look like: sizes,
 * positions, texts, icons, slider settings and tab order. Each test makes its own form, never
 * shows it, and looks most widgets up by object name, so the names are part of what is tested. The
 * tables hold geometry relative to each widget's parent, and nearly all checks name the entry that
 * failed.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>

#include "app/PrincipalForm.h"
#include "ui/ExTrackBar.h"
#include "ui/IconImage.h"
#include "ui/ImageAdapter.h"
#include "ui/ImageColorizer.h"

namespace colvarin {
namespace {

// A missing widget is recorded as a failure and gives an empty rectangle, so the caller can go on
// with the rest of its table. The search covers all descendants, and the result is relative to the
// direct parent: TrackBarLUMINOSITE at (16, 22) in Panel1 at (-4, 352) lies at (12, 374) in the
// window.
QRect GeometryOf(const QWidget& Form, const char* Name) {
  const auto* widget = Form.findChild<QWidget*>(QString::fromLatin1(Name));
  EXPECT_NE(widget, nullptr) << Name;
  return widget ? widget->geometry() : QRect();
}

TEST(PrincipalLayoutTest, Window) {
  TPrincipalForm form;
  EXPECT_EQ(form.objectName(), QStringLiteral("PrincipalForm"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("COLVARIN 1.2"));
  EXPECT_EQ(form.size(), QSize(770, 568));
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "no resizing";
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(128, 64, 0));
  EXPECT_EQ(form.Label5->palette().color(QPalette::Window), QColor(80, 40, 0));
}

struct Placed {
  const char* Name;
  QRect Geometry;
};

TEST(PrincipalLayoutTest, ComponentsByNameAndPlace) {
  TPrincipalForm form;
  const Placed expected[] = {
      {"Image1", {40, 16, 321, 321}},    {"Image2", {409, 16, 321, 321}},  {"Panel1", {-4, 352, 777, 73}},
      {"Label5", {0, 418, 770, 150}},    {"Image6", {4, 64, 32, 32}},      {"Image31", {4, 102, 32, 32}},
      {"Image4", {4, 140, 32, 32}},      {"Image32", {4, 178, 32, 32}},    {"Image5", {4, 216, 32, 32}},
      {"Image14", {4, 254, 32, 32}},     {"Image8", {369, 26, 32, 32}},    {"Image20", {369, 64, 32, 32}},
      {"Image23", {369, 102, 32, 32}},   {"Image29", {369, 140, 32, 32}},  {"Image34", {369, 178, 32, 32}},
      {"Image12", {369, 216, 32, 32}},   {"Image24", {369, 254, 32, 32}},  {"Image18", {369, 292, 32, 32}},
      {"Image17", {734, 64, 32, 32}},    {"Image33", {734, 102, 32, 32}},  {"Image7", {734, 140, 32, 32}},
      {"Image9", {734, 178, 32, 32}},    {"Image10", {734, 216, 32, 32}},  {"Image22", {734, 254, 32, 32}},
      {"TrackBarLUMINOSITE", {16, 22, 241, 41}}, {"TrackBarCONTRASTE", {268, 22, 241, 41}},
      {"TrackBarSATURATION", {520, 22, 241, 41}},
  };
  for (const Placed& p : expected) EXPECT_EQ(GeometryOf(form, p.Name), p.Geometry) << p.Name;

  const struct {
    const char* Name;
    QPoint Pos;
    int Width;  // 0: sized to the text
    const char* Text;
  } labels[] = {
      {"Label4", {26, 8}, 0, "Luminosité"},     {"LabelLUMINOSITE", {196, 8}, 50, "0"},
      {"Label3", {278, 8}, 0, "Contraste"},     {"LabelCONTRASTE", {453, 8}, 45, "0"},
      {"Label2", {530, 8}, 0, "Saturation"},    {"LabelSATURATION", {701, 8}, 48, "0"},
  };
  for (const auto& l : labels) {
    // Searched from Panel1 and not from the form, so a label placed outside the panel counts as
    // missing.
    const auto* label = form.Panel1->findChild<QLabel*>(QString::fromLatin1(l.Name));
    ASSERT_NE(label, nullptr) << l.Name;
    EXPECT_EQ(label->pos(), l.Pos) << l.Name;
    EXPECT_EQ(label->text(), QString::fromUtf8(l.Text)) << l.Name;
    // Captions take their width from the font, so only their position and text are fixed. The
    // value labels have a set width and are right-aligned: LabelLUMINOSITE runs from x = 196 to
    // 246, and a longer number grows to the left.
    if (l.Width != 0) {
      EXPECT_EQ(label->width(), l.Width) << l.Name;
      EXPECT_TRUE(label->alignment() & Qt::AlignRight) << l.Name;
      EXPECT_FALSE(label->accessibleDescription().isEmpty()) << l.Name;
    }
  }
}

TEST(PrincipalLayoutTest, IconsHintsAndAccessibleNames) {
  TPrincipalForm form;
  // Cut, copy, paste and print appear twice, once for each pane, with the same key in both
  // tooltips, because the focus decides which pane a key acts on.
  const struct {
    const char* Name;
    const char* Hint;
    const char* ToolTip;  // the command and its key
  } icons[] = {
      {"Image6", " Effacer ", "Effacer"},
      {"Image31", " Rafraîchir ", "Rafraîchir (F5)"},
      {"Image4", " Couper ", "Couper (Ctrl+X)"},
      {"Image32", " Copier ", "Copier (Ctrl+C)"},
      {"Image5", " Coller ", "Coller (Ctrl+V)"},
      {"Image14", " Imprimer ", "Imprimer (Ctrl+P)"},
      {"Image8", " Ouvrir ", "Ouvrir (Ctrl+O)"},
      {"Image20", " Convertir ", "Convertir"},
      {"Image23", " Enregistrer ", "Enregistrer (Ctrl+S)"},
      {"Image29", " Informer ", "Informer"},
      {"Image34", " Multiplier ", "Multiplier"},
      {"Image12", "", "Aide (F1)"},
      {"Image24", " A propos ", "A propos"},
      {"Image18", " Quitter ", "Quitter (Ctrl+Q)"},
      {"Image17", " Effacer ", "Effacer"},
      {"Image33", " Restaurer ", "Restaurer (sans effet)"},
      {"Image7", " Couper ", "Couper (Ctrl+X)"},
      {"Image9", " Copier ", "Copier (Ctrl+C)"},
      {"Image10", " Coller ", "Coller (Ctrl+V)"},
      {"Image22", " Imprimer ", "Imprimer (Ctrl+P)"},
  };
  for (const auto& i : icons) {
    const auto* icon = form.findChild<TIconImage*>(QString::fromLatin1(i.Name));
    // Stops the whole test, since the pointer is used by every check below. An icon of another
    // class is also null here.
    ASSERT_NE(icon, nullptr) << i.Name;
    EXPECT_EQ(icon->Hint(), QString::fromUtf8(i.Hint)) << i.Name;
    EXPECT_FALSE(icon->accessibleName().isEmpty()) << i.Name;
    // Hints carry a space on either side, so " Ouvrir " must give the accessible name "Ouvrir".
    // Image12 has an empty hint and only needs some name.
    if (*i.Hint != '\0') {
      EXPECT_EQ(icon->accessibleName(), QString::fromUtf8(i.Hint).trimmed()) << i.Name;
    }
    EXPECT_EQ(icon->toolTip(), QString::fromUtf8(i.ToolTip)) << i.Name;
    EXPECT_EQ(icon->cursor().shape(), Qt::PointingHandCursor) << i.Name;
    EXPECT_FALSE(icon->Picture().isNull()) << "icon picture of " << i.Name;
    EXPECT_EQ(icon->Picture().size(), QSize(32, 32)) << i.Name;
  }
}

TEST(PrincipalLayoutTest, PanesAndSliders) {
  TPrincipalForm form;
  EXPECT_TRUE(form.Image1->Center());
  EXPECT_TRUE(form.Image1->Proportional());
  EXPECT_EQ(form.Image1->PicBrightness(), 0);
  EXPECT_EQ(form.Image1->PicContrast(), 0);
  EXPECT_EQ(form.Image1->PicSaturation(), 0);
  EXPECT_TRUE(form.Image1->PictureOriginal().Empty());
  EXPECT_TRUE(form.Image2->Center());
  EXPECT_TRUE(form.Image2->Proportional());
  EXPECT_TRUE(form.Image2->Picture().Empty());
  EXPECT_TRUE(form.CurrentFileName().empty());

  for (TExTrackBar* bar : {form.TrackBarLUMINOSITE, form.TrackBarCONTRASTE, form.TrackBarSATURATION}) {
    EXPECT_EQ(bar->parentWidget(), form.Panel1);
    EXPECT_EQ(bar->Min(), -255);
    EXPECT_EQ(bar->Max(), 255);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->LineSize(), 10);
    // The range of 510 divided by 51 gives 10 steps, so the ticks run from -255 to 255 and the
    // fifth step, -255 + 5 * 51, falls exactly on 0.
    EXPECT_EQ(bar->Frequency(), 51);
    EXPECT_EQ(bar->Slider()->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(bar->LabelValues(), (std::vector<int>{-255, 0, 255}));
    EXPECT_FALSE(bar->Slider()->accessibleName().isEmpty());
  }
  // Tab order: contrast, saturation, luminosity.
  const std::vector<QWidget*> sliders = {form.TrackBarLUMINOSITE->Slider(), form.TrackBarCONTRASTE->Slider(),
                                         form.TrackBarSATURATION->Slider()};
  std::vector<QWidget*> order;
  QWidget* w = form.TrackBarCONTRASTE->Slider();
  // The focus chain is a ring, so the walk ends when it is back at the contrast slider. The test
  // comes after the body because the start and the end are the same widget. Widgets other than the
  // three sliders are passed over, so new ones may sit between them without breaking this check.
  do {
    if (std::find(sliders.begin(), sliders.end(), w) != sliders.end()) order.push_back(w);
    w = w->nextInFocusChain();
  } while (w != form.TrackBarCONTRASTE->Slider());
  // The walk starts at contrast, so what is really compared is the order round the ring:
  // saturation must come before luminosity.
  EXPECT_EQ(order, (std::vector<QWidget*>{sliders[1], sliders[2], sliders[0]}));
}

}  // namespace
}  // namespace colvarin
