/*
 * Edits the project's name, task, date and comment. Values pass from the block to members to
 * controls in Refresh, and back the same way on apply, so the block stays unchanged until OnApply
 * writes all four.
 */
#include "vesk/app/settings/ProjectPage.h"

#include <algorithm>
#include <limits>

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "vesk/model/document/ParameterBlock.h"

namespace vesk {
namespace {

// Seconds since the 1970 epoch, shown in local time, so the calendar day can depend on the
// computer's time zone.
QDateTime StoredDateTime(std::uint32_t seconds) {
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds));
}

// The picker sets the day; the stored time of day stays, and the result is
// held in the stored range.
std::uint32_t WithDate(std::uint32_t stored, QDate date) {
  // In UTC, a stored 90000 is 2 January 1970, 01:00; picking 5 January gives 349200, still at
  // 01:00. Clamping matters on the last day allowed, where a late time of day would exceed 32
  // bits.
  QDateTime changed = StoredDateTime(stored);
  changed.setDate(date);
  return static_cast<std::uint32_t>(std::clamp<qint64>(
      changed.toSecsSinceEpoch(), 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

ProjectPage::ProjectPage(ParameterBlock& block, QWidget* parent)
    : PropPage(tr("Project"), parent),
      block_(block),
      projectEdit_(new QLineEdit(this)),
      taskEdit_(new QLineEdit(this)),
      dateEdit_(new QDateEdit(this)),
      commentEdit_(new QPlainTextEdit(this)) {
  dateEdit_->setCalendarPopup(true);
  // Tab goes on to the next field, as everywhere in the sheets.
  commentEdit_->setTabChangesFocus(true);
  projectEdit_->setWhatsThis(tr("The project's name, printed at the head of every page."));
  taskEdit_->setWhatsThis(tr("The task within the project, printed beside the project's name."));
  dateEdit_->setWhatsThis(tr("The project's date, printed at the top right of every page."));
  commentEdit_->setWhatsThis(tr("A note on the project, kept with the document."));
  // Limits the picker to days that the unsigned 32-bit seconds can reach.
  dateEdit_->setDateRange(StoredDateTime(0).date(),
                          StoredDateTime(std::numeric_limits<std::uint32_t>::max()).date());
  auto* layout = new QFormLayout(this);
  layout->addRow(tr("&Project:"), projectEdit_);
  layout->addRow(tr("&Task:"), taskEdit_);
  layout->addRow(tr("&Date:"), dateEdit_);
  layout->addRow(tr("&Comment:"), commentEdit_);
  // textEdited reports typing only, so setText needs no blocker when the page is loaded.
  // textChanged on the comment fires for setPlainText too and does need one.
  connect(projectEdit_, &QLineEdit::textEdited, this, &PropPage::OnChange);
  connect(taskEdit_, &QLineEdit::textEdited, this, &PropPage::OnChange);
  connect(dateEdit_, &QDateEdit::userDateChanged, this, &PropPage::OnChange);
  connect(commentEdit_, &QPlainTextEdit::textChanged, this, &PropPage::OnChange);
}

void ProjectPage::Refresh() {
  project_ = block_.project;
  comment_ = block_.comment;
  task_ = block_.task;
  date_ = block_.date;
  LoadControls();
}

bool ProjectPage::OnApply() {
  if (!PropPage::OnApply()) return false;
  block_.comment = comment_;
  block_.task = task_;
  block_.project = project_;
  block_.date = date_;
  return EndApply(0);
}

void ProjectPage::DoDataExchange(Exchange direction) {
  if (direction == Exchange::toControls) {
    projectEdit_->setText(QString::fromStdString(project_));
    taskEdit_->setText(QString::fromStdString(task_));
    // Both blockers last until the return, so loading the date and comment doesn't mark the page
    // as changed.
    const QSignalBlocker quiet(dateEdit_);
    dateEdit_->setDate(StoredDateTime(date_).date());
    const QSignalBlocker quietComment(commentEdit_);
    commentEdit_->setPlainText(QString::fromStdString(comment_));
    return;
  }
  project_ = projectEdit_->text().toStdString();
  task_ = taskEdit_->text().toStdString();
  // The picker knows only the day. When that is the same, the stored seconds stay exactly as they
  // were; otherwise only the day is replaced.
  if (dateEdit_->date() != StoredDateTime(date_).date()) date_ = WithDate(date_, dateEdit_->date());
  comment_ = commentEdit_->toPlainText().toStdString();
}

}  // namespace vesk
