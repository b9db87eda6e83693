// A horizontal slider with tick marks below and value labels under the ticks.
#pragma once

#include <QWidget>
#include <vector>

class QSlider;

namespace colvarin {

class TExTrackBar : public QWidget {
  Q_OBJECT
public:
  explicit TExTrackBar(QWidget* Parent = nullptr);

  int Min() const;
  void SetMin(int Value);
  int Max() const;
  void SetMax(int Value);
  void SetRange(int Min, int Max);
  int Position() const;
  // Clamped to the range; raises changed() only when the position moves.
  void SetPosition(int Value);
  // Step of the arrow keys.
  int LineSize() const;
  void SetLineSize(int Value);
  // Step of a click beside the handle and of Page Up / Page Down.
  int PageSize() const;
  void SetPageSize(int Value);
  // Distance between two tick marks.
  int Frequency() const;
  void SetFrequency(int Value);
  // Distance between two value labels, counted from the minimum; 0 shows none.
  int LabelFrequency() const { return LabelFrequency_; }
  void SetLabelFrequency(int Value);

  // The values that carry a label.
  std::vector<int> LabelValues() const;

  QSlider* Slider() const { return Slider_; }

signals:
  void changed();
  // The slider received the keyboard focus.
  void entered();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  int LabelX(int Value) const;

  QSlider* Slider_;
  int LabelFrequency_ = 0;
};

}  // namespace colvarin
