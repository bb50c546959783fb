#pragma once

#include <memory>

#include <QDialog>

#include "feedback/Feedback.h"

class QPlainTextEdit;

namespace vesk {

// "Calculation information": what the last calculation's status line said
// and what lies behind it, the engine's messages, and the engine's listing
// of the last run, as one text to read and copy from.
class DetailsWindow : public QDialog {
public:
  explicit DetailsWindow(QWidget* parent);
  // Fills the text anew from the calculation details.
  void Refresh();
  QStringList Lines() const;

private:
  QPlainTextEdit* text_;
};

// The application's answer to the feedback library's details-window
// functions, installed while it lives: the adjustment server's Project shows
// the window (made on first use, a child of `parent`) and hands it each run.
// The window keeps a copy of what it shows, so a Project that goes takes
// nothing from it; it closes with its parent.
class DetailsWindowHost : public DetailsWindowHooks {
public:
  explicit DetailsWindowHost(QWidget* parent);
  ~DetailsWindowHost() override;
  DetailsWindowHost(const DetailsWindowHost&) = delete;
  DetailsWindowHost& operator=(const DetailsWindowHost&) = delete;

  void show(const char* title) override;
  void hide() override;
  // Any thread: the run's listing, read when the window is open.
  void update(project* run) override;
  void destroy() override {}

  // Shows the window with the last calculation's report and listing, as
  // they are: nothing is calculated for it. User-interface thread.
  void Open();
  // Null before the first show. User-interface thread.
  DetailsWindow* Window() const;

private:
  struct Shared;
  // The window and what the calculation details' listener and the calls
  // handed to the user-interface thread reach: they may outlive this.
  std::shared_ptr<Shared> shared_;
};

}  // namespace vesk
