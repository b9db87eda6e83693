// The pictures last opened, kept between runs of the program.
#pragma once

#include <QString>
#include <QStringList>

namespace colvarin {

class TRecentFiles {
public:
  static constexpr int kCount = 10;

  // Kept in the user's settings of the program ($XDG_CONFIG_HOME/colvarin/colvarin.ini).
  TRecentFiles();

  // Newest first, at most kCount, each path once.
  QStringList Files() const;
  // Path becomes the newest; the oldest beyond kCount is forgotten.
  void Add(const QString& Path);
  void Clear();
};

}  // namespace colvarin
