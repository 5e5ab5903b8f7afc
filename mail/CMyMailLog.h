// CMyMailLog: the logs of the mail job in the mail folder (Shift-JIS, CR LF):
//   list.log         the detail of the latest job, written line by line as the job goes, so
//                    what was delivered survives a crash;
//   listyyyymm.log   every job's detail of that month, appended after each job;
//   mail.log         one summary line per job, newest first, rewritten through mail.tmp, which
//                    is renamed over it, so the history is never lost on the way.
//
// The line formats are those of docs/format/mail-files.md. list.log is what a resumed job
// trusts to know who has the mail already, so its failures are reported: the job stops when a
// line cannot be written. The month file and mail.log are best effort, as the job's result
// does not depend on them. Every field a line carries (names, addresses, subjects, replies) has
// its TAB, CR and LF turned into spaces, so no value can add a field or a line of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Clock.h"
#include "FileSystem.h"

class CMyMailLog {
  public:
    // folder: the mail folder, without a '/' at the end.
    explicit CMyMailLog(std::string folder);

    std::string ListPath() const { return folder_ + "/list.log"; }
    std::string MonthPath(const LocalDateTime& when) const;
    std::string MailLogPath() const { return folder_ + "/mail.log"; }

    // Creates the folder when missing and list.log anew holding start (the heading and the
    // lines a resumed job carries forward), in one step: the old list.log stays whole until
    // the new one is complete. False when it cannot be made.
    bool Create(const std::string& start);
    // One line (with its CR LF) to list.log; false when the disk refused it (the line still
    // goes to the month file).
    bool Write(const std::string& line);
    // Whether the mail folder takes a file now (made, written, synced and removed), checked
    // before a job connects.
    bool CanWrite() const;
    void Close();
    // Appends the detail written by this object (or text) to the month file of when.
    void AppendToMonth(const LocalDateTime& when);
    void AppendToMonth(const LocalDateTime& when, const std::string& text);
    // Puts line in front of mail.log.
    void PrependMailLog(const std::string& line);

    struct Delivery {
        std::string name;
        std::string address;
    };
    // What the latest list.log says about its job, read before the next job recreates it.
    // Read strictly: only a complete line (ending in CR LF) of exactly two fields whose address
    // holds no space counts as a delivery; anything else delivered nobody.
    struct Previous {
        bool found = false;
        std::string subject;              // from the heading
        bool finished = false;            // a summary line was written (a crashed job has none)
        bool complete = false;            // the summary is that of a complete job
        std::vector<Delivery> delivered;  // its sent lines
        std::string text;                 // the whole file
    };
    Previous ReadPrevious() const;

    // A field as it stands in a line: TAB, CR and LF become spaces.
    static std::string Clean(const std::string& field);
    // The line formats.
    static std::string Heading(const LocalDateTime& when, const std::string& subject);
    static std::string SentLine(const std::string& name, const std::string& address);
    static std::string DuplicateLine(const std::string& name, const std::string& address);
    static std::string RefusedLine(const std::string& name, const std::string& address,
                                   const std::string& reply, int code);
    static std::string StopLine(const std::string& name, const std::string& address,
                                const std::string& reply, int code);
    static std::string ReconnectLine();
    // The summary text without its CR LF: canceled before failed before complete.
    static std::string Summary(bool canceled, bool failed, int recipients, int sent);
    static std::string MailLogLine(const LocalDateTime& when, const std::string& subject,
                                   const std::string& summary);

  private:
    std::string folder_;
    std::unique_ptr<IFile> list_;
    std::string written_;
};
