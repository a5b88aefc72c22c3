#pragma once

// What the library's tests share: a log that keeps the library's lines, the
// ends of a chain that record what reaches them, and events filled in as the
// client fills them.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/liblog/logger.h"
#include "telemetry/rozozir/client.h"
#include "telemetry/rozozir/sink.h"

namespace rozozir_test {

// Installed for its lifetime, then the logger it found is put back; keeps
// every line from `level` up, from any thread.
class Log : public liblog::Logger {
 public:
  explicit Log(std::uint8_t level = liblog::kDebug)
      : liblog::Logger(level, "test"), found_(liblog::details::global_logger.exchange(this)) {}
  ~Log() override { liblog::details::global_logger.store(found_); }
  void write(const char* data, std::size_t size) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(data, size);
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines that hold `text`.
  std::vector<std::string> with(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& line : lines())
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }
  // The message parts ("... | message\r\n" without its ending) of the lines of `function`.
  std::vector<std::string> messages(const std::string& function) const {
    std::vector<std::string> found;
    for (const auto& line : lines()) {
      const std::string marker = " | " + function + " | ";
      const auto at = line.find(marker);
      if (at == std::string::npos) continue;
      std::string message = line.substr(at + marker.size());
      while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
      found.push_back(message);
    }
    return found;
  }

 private:
  liblog::Logger* found_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The last stage of an event chain: keeps what reaches it, in order, and can
// be told to throw.
class EventRecorder final : public rozozir::Sink {
 public:
  struct Record {
    std::mutex mutex;
    std::vector<rozozir::Event> events;
    std::vector<std::size_t> lists;  // the size of each list received
    int flushes = 0;
    std::function<void()> on_send;  // may throw
    bool destroyed = false;
  };
  explicit EventRecorder(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  ~EventRecorder() override { record_->destroyed = true; }
  void send(std::vector<rozozir::Event> events) override {
    if (record_->on_send) record_->on_send();
    std::lock_guard lock(record_->mutex);
    record_->lists.push_back(events.size());
    for (auto& event : events) record_->events.push_back(std::move(event));
  }
  void send(rozozir::Event event) override {
    if (record_->on_send) record_->on_send();
    std::lock_guard lock(record_->mutex);
    record_->events.push_back(std::move(event));
  }
  void flush() override {
    std::lock_guard lock(record_->mutex);
    ++record_->flushes;
  }

 private:
  std::shared_ptr<Record> record_;
};

// The last stage of a text chain: keeps each text and each list it receives.
class TextRecorder final : public rozozir::TransportSink {
 public:
  struct Record {
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> texts;
    int flushes = 0;
    std::function<void()> on_send;  // may throw
  };
  explicit TextRecorder(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  void send(std::vector<std::string> texts) override {
    if (record_->on_send) record_->on_send();
    record_->lists.push_back(std::move(texts));
  }
  void send(std::string text) override {
    if (record_->on_send) record_->on_send();
    record_->texts.push_back(std::move(text));
  }
  void flush() override { ++record_->flushes; }

 private:
  std::shared_ptr<Record> record_;
};

// An event as a client of a Windows 10 machine hands it on.
inline rozozir::Event Filled(std::string category = "Box", std::string action = "GetDocuments") {
  rozozir::Event event(std::move(category), std::move(action), "", "");
  event.appContext.os.platform = "Windows NT";
  event.appContext.os.name = "Windows 10 Professional 64-bit";
  event.appContext.os.version = "10.0.19045.2364";
  event.appContext.os.bitness = 64;
  event.appContext.appVersion = libsystem::Version{5, 52, 4, 991};
  event.clientInfo = {"rozozir_cpp", libsystem::Version{1, 0, 0, 0}};
  event.clientInstanceId = libsystem::Guid::generate();
  return event;
}

}  // namespace rozozir_test
