#pragma once

#include <string>
#include <string_view>

class project;

namespace feedback {

// Receives the engine's progress lines on behalf of one run's owner (the
// adjustment server's Project raises them as its Feedback event).
class FeedbackSink {
public:
  virtual ~FeedbackSink() = default;
  virtual void sendFeedback(std::string_view line) = 0;
};

// Version line of this library, e.g. "feedback 0.1.0".
std::string versionLine();

// Beginnings of the engine's lines that tell a run's owner more than its
// progress; what follows each is written for the user.
// The datum was completed as a free network; the rest says why.
inline constexpr std::string_view freeNetworkLine = "datumcheck: free network: ";
// A reading that the adjustment left out; the rest names it and says why.
inline constexpr std::string_view leftOutLine = "left out: ";
// The run failed because the normal equations are singular: the datum or
// some unknown is not determined. The rest is the solver's own account.
inline constexpr std::string_view singularLine = "singular normal equations: ";
// An error ellipse too thin for the inverse to tell its minor axis, which is
// given as 0; the rest names the point (or "relation A -> B") and ends with
// " in plane " and the plane's axes ("12", "13" or "23").
inline constexpr std::string_view untoldMinorAxisLine = "minor axis untold: ";
inline constexpr std::string_view untoldMinorAxisPlane = " in plane ";

}  // namespace feedback

// The engine's channel for progress lines and yes/no questions.
//
// Whoever runs the engine owns one Feedback per run and hands its address to the
// project; the engine never gets a null pointer and never deletes it. The base
// class forwards lines to its sink (when one is set) and answers every question
// with 0 ("no"), which lets a run go on without asking anything.
class Feedback {
public:
  Feedback() = default;
  virtual ~Feedback() = default;
  Feedback(const Feedback&) = delete;
  Feedback& operator=(const Feedback&) = delete;

  // One progress or failure line; the caller goes on at once.
  virtual void feedback(const char* line);
  // A yes/no question with its title; non-zero means yes.
  virtual int decision(const char* question, const char* title);
  // Forgets the state of the previous run (called by the owner between runs).
  virtual void Reset();

  // The owner of this run that hears its lines; null when nobody listens.
  // The sink is not owned and must outlive its registration.
  void setSink(feedback::FeedbackSink* sink) { sink_ = sink; }
  feedback::FeedbackSink* sink() const { return sink_; }

private:
  feedback::FeedbackSink* sink_ = nullptr;
};

// The details window: a view of a run's project owned by the application.
// The functions forward to the installed hooks; without hooks they do nothing.
class DetailsWindowHooks {
public:
  virtual ~DetailsWindowHooks() = default;
  virtual void show(const char* /*title*/) {}
  virtual void hide() {}
  virtual void update(project* /*run*/) {}
  virtual void destroy() {}
};

// Installs the hooks (not owned; null restores the do-nothing default).
void SetDetailsWindowHooks(DetailsWindowHooks* hooks);

void ShowPropSheet(const char* title);
void HidePropSheet();
void UpdatePropSheet(project* run);
void DeletePropSheet();
