#pragma once

#include <cstdint>
#include <string>

#include "vesk/ui/PropPage.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace vesk {

class ParameterBlock;

// The "Project" page: project, task, date and comment of the block's header.
class ProjectPage : public PropPage {
public:
  explicit ProjectPage(ParameterBlock& block, QWidget* parent = nullptr);

  // The members take the block's texts and date.
  void Refresh();
  bool OnApply() override;

  QLineEdit* ProjectEdit() const { return projectEdit_; }
  QDateEdit* DateEdit() const { return dateEdit_; }

protected:
  void DoDataExchange(Exchange direction) override;

private:
  ParameterBlock& block_;
  std::string project_;
  std::string task_;
  std::string comment_;
  std::uint32_t date_ = 0;
  QLineEdit* projectEdit_;
  QLineEdit* taskEdit_;
  QDateEdit* dateEdit_;
  QPlainTextEdit* commentEdit_;
};

}  // namespace vesk
