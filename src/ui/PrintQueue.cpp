/*
 * Looks a queue up in CUPS before printing and hands it a finished PDF, turning each refusal into
 * an EPrinter. Both entry points split the queue name first and end in Refused on failure, with
 * CUPS's last error or the stopped state as the reason. The queue's own state message is added
 * when it can be fetched.
 */
#include "ui/PrintQueue.h"

#include <cups/cups.h>

#include <memory>

#include "platform/Exceptions.h"
#include "ui/ReportPrinter.h"

namespace colvarin {

namespace {

struct TDestDeleter {
  void operator()(cups_dest_t* Dest) const { cupsFreeDests(1, Dest); }
};
using TDest = std::unique_ptr<cups_dest_t, TDestDeleter>;

struct TQueueName {
  std::string Name;
  std::string Instance;
};

// Splits at the first slash: "office/draft" gives "office" and "draft"; without a slash the
// instance stays empty.
TQueueName SplitQueue(const std::string& Queue) {
  const size_t slash = Queue.find('/');
  if (slash == std::string::npos) return {Queue, {}};
  return {Queue.substr(0, slash), Queue.substr(slash + 1)};
}

std::string Option(const cups_dest_t& Dest, const char* Name) {
  const char* value = cupsGetOption(Name, Dest.num_options, Dest.options);
  return value != nullptr ? value : std::string();
}

// The message of the error box: what failed, the queue, and why.
[[noreturn]] void Refused(const std::string& Queue, const std::string& Reason, const std::string& Message) {
  std::string message = SPrintRefused;
  message.append(" (").append(Queue).append(") : ").append(Reason);
  // The queue's message is left out when it is empty or would only repeat the reason.
  if (!Message.empty() && Message != Reason) message.append(" (").append(Message).append(")");
  throw EPrinter(message);
}

// CUPS keeps only the latest error, so this must be read before another CUPS call replaces it.
// Without a text, the status code's standard description is used.
std::string LastError() {
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : ippErrorString(cupsLastError());
}

// The administrator's word on the queue (the reason given to cupsreject or
// cupsdisable), which the destination list does not carry.
std::string StateMessage(const cups_dest_t& Dest) {
  const std::string uri = Option(Dest, "printer-uri-supported");
  // Without an address the queue cannot be asked; an empty result simply shortens the error
  // message.
  if (uri.empty()) return {};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string message;
  // cupsDoRequest has already freed the request, but the response is ours to delete. The text
  // belongs to the response, so it is copied before ippDelete.
  if (response != nullptr) {
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
      if (const char* text = ippGetString(attribute, 0, nullptr)) message = text;
    ippDelete(response);
  }
  return message;
}

TDest FindQueue(const TQueueName& Queue) {
  // CUPS expects null, not an empty string, for a queue without an instance.
  return TDest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, Queue.Name.c_str(), Queue.Instance.empty() ? nullptr : Queue.Instance.c_str()));
}

}  // namespace

void CheckPrintQueue(const std::string& Queue) {
  const TDest dest = FindQueue(SplitQueue(Queue));
  if (!dest) Refused(Queue, LastError(), {});
  // IPP printer-state 5: stopped; its jobs would wait without anyone knowing.
  if (Option(*dest, "printer-state") == "5")
    Refused(Queue, "l'imprimante est arrêtée", StateMessage(*dest));
}

void SubmitPrintFile(const std::string& Queue, const std::string& PdfFile, const std::string& Title) {
  const TQueueName name = SplitQueue(Queue);
  cups_option_t* options = nullptr;
  int count = 0;
  // Each call may move the option array and returns its new count, so both are carried on to the
  // next call and to cupsFreeOptions.
  count = cupsAddOption("media", "iso_a4_210x297mm", count, &options);
  count = cupsAddOption("sides", "one-sided", count, &options);
  const int job = cupsPrintFile(name.Name.c_str(), PdfFile.c_str(), Title.c_str(), count, options);
  cupsFreeOptions(count, options);
  // Job numbers start at 1; zero means that the job was not accepted.
  if (job > 0) return;
  // The reason is taken before FindQueue, whose own requests could overwrite it.
  const std::string reason = LastError();
  const TDest dest = FindQueue(name);
  Refused(Queue, reason, dest ? StateMessage(*dest) : std::string());
}

}  // namespace colvarin
