#pragma once

#include <QWidget>

#include "com/hresult.h"

class QLineEdit;
class QSpinBox;

namespace ostrel {

// The Project's property page: the run settings' controls (dimension, run
// mode, iteration limit and threshold, run file, earth model) for the user to
// fill in. It is bound to no Project: Apply changes no setting.
class ProjectPpg : public QWidget {
  Q_OBJECT

public:
  explicit ProjectPpg(QWidget* parent = nullptr);

  // The page's tab title.
  static QString title();
  // Marks the page applied (not dirty) and changes nothing else.
  HRESULT Apply();
  bool isDirty() const { return dirty_; }

signals:
  void dirtyChanged(bool dirty);

private:
  void setDirty(bool dirty);
  QLineEdit* addEdit(const char* id);
  void chooseFile();

  QLineEdit* fileName_ = nullptr;
  bool dirty_ = false;
};

}  // namespace ostrel
