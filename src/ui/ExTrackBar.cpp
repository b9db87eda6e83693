/*
 * Wraps a horizontal QSlider and draws numbers in a strip below it. The slider holds the range,
 * position and steps, and the accessors pass straight through to it; only the label spacing is
 * stored here. Painting asks LabelValues which numbers to draw and LabelX where each belongs, so
 * changes to the range or label spacing request a repaint. The slider's value changes and focus
 * events come out as changed() and entered().
 */
#include "ui/ExTrackBar.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace colvarin {

namespace {
// Height in pixels of the label strip; resizeEvent reserves it and paintEvent draws in it.
constexpr int kLabelHeight = 13;
}

TExTrackBar::TExTrackBar(QWidget* Parent) : QWidget(Parent), Slider_(new QSlider(Qt::Horizontal, this)) {
  Slider_->setTickPosition(QSlider::TicksBelow);
  Slider_->setRange(0, 10);
  Slider_->setSingleStep(1);
  Slider_->setPageStep(2);
  Slider_->setTickInterval(1);
  Slider_->setFocusPolicy(Qt::StrongFocus);
  // Focus goes to the inner slider and not to this widget, so entered() has to be detected by
  // watching the slider's events.
  Slider_->installEventFilter(this);
  setFocusProxy(Slider_);
  connect(Slider_, &QSlider::valueChanged, this, [this](int) { emit changed(); });
  resize(150, 45);
}

int TExTrackBar::Min() const { return Slider_->minimum(); }
// QSlider keeps the range valid: a minimum above the maximum moves the maximum up too. A position
// left outside the new range is pulled in, which raises changed().
void TExTrackBar::SetMin(int Value) {
  Slider_->setMinimum(Value);
  update();
}
int TExTrackBar::Max() const { return Slider_->maximum(); }
void TExTrackBar::SetMax(int Value) {
  Slider_->setMaximum(Value);
  update();
}
void TExTrackBar::SetRange(int Min, int Max) {
  Slider_->setRange(Min, Max);
  update();
}
int TExTrackBar::Position() const { return Slider_->value(); }
void TExTrackBar::SetPosition(int Value) { Slider_->setValue(Value); }
int TExTrackBar::LineSize() const { return Slider_->singleStep(); }
void TExTrackBar::SetLineSize(int Value) { Slider_->setSingleStep(Value); }
int TExTrackBar::PageSize() const { return Slider_->pageStep(); }
void TExTrackBar::SetPageSize(int Value) { Slider_->setPageStep(Value); }
int TExTrackBar::Frequency() const { return Slider_->tickInterval(); }
void TExTrackBar::SetFrequency(int Value) { Slider_->setTickInterval(Value); }

void TExTrackBar::SetLabelFrequency(int Value) {
  LabelFrequency_ = Value;
  update();
}

// Counts up from the minimum, so the maximum has a label only when the step lands on it: 0 to 10
// with a step of 3 gives 0, 3, 6 and 9.
std::vector<int> TExTrackBar::LabelValues() const {
  std::vector<int> values;
  if (LabelFrequency_ <= 0) return values;
  // The 64-bit counter lets the loop end when the maximum is close to the largest int, where an
  // int would overflow.
  for (int64_t v = Min(); v <= Max(); v += LabelFrequency_) values.push_back(static_cast<int>(v));
  return values;
}

// Centre of the handle, in this widget's coordinates, when the slider stands at Value. The
// handle's left edge travels the groove width less the handle width: with a groove of 150 and a
// handle of 10 the span is 140, so 5 in a range of 0 to 10 gives 5 + 70 = 75 from the groove's
// left edge.
int TExTrackBar::LabelX(int Value) const {
  QStyleOptionSlider option;
  option.initFrom(Slider_);
  option.orientation = Qt::Horizontal;
  option.minimum = Min();
  option.maximum = Max();
  option.tickPosition = Slider_->tickPosition();
  option.tickInterval = Slider_->tickInterval();
  const QRect groove = Slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, Slider_);
  const QRect handle = Slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, Slider_);
  const int span = groove.width() - handle.width();
  const int offset = QStyle::sliderPositionFromValue(Min(), Max(), Value, span);
  return Slider_->x() + groove.x() + handle.width() / 2 + offset;
}

void TExTrackBar::paintEvent(QPaintEvent*) {
  const std::vector<int> values = LabelValues();
  if (values.empty()) return;
  QPainter painter(this);
  QFont font = painter.font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  painter.setFont(font);
  painter.setPen(palette().color(QPalette::WindowText));
  const int top = height() - kLabelHeight;
  for (int v : values) {
    const QString text = QString::number(v);
    const int w = painter.fontMetrics().horizontalAdvance(text);
    int x = LabelX(v) - w / 2;
    // Keeps the end labels inside the widget. The inner max stops the upper bound from falling
    // below 0, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, width() - w));
    painter.drawText(QRect(x, top, w, kLabelHeight), Qt::AlignCenter, text);
  }
}

void TExTrackBar::resizeEvent(QResizeEvent* Event) {
  Slider_->setGeometry(0, 0, width(), std::max(0, height() - kLabelHeight));
  QWidget::resizeEvent(Event);
}

bool TExTrackBar::eventFilter(QObject* Watched, QEvent* Event) {
  // Only observes the event; the base class result lets the slider handle its focus as usual.
  if (Watched == Slider_ && Event->type() == QEvent::FocusIn) emit entered();
  return QWidget::eventFilter(Watched, Event);
}

}  // namespace colvarin
