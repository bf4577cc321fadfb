/*
 * Passes ToolStream writes and flushes to a borrowed std::ostream and reports that stream's state
 * back as success or failure.
 */
#include <ostream>

#include "tools/morvel_tool/tool_stream.h"

namespace {

class OstreamToolStream : public ToolStream {
  public:
    explicit OstreamToolStream(std::ostream& out) : out_(out) {}

  protected:
    bool put(const char* data, std::size_t size) override {
        out_.write(data, static_cast<std::streamsize>(size));
        // The stream's error state persists, so a failure from before this write also gives false.
        return static_cast<bool>(out_);
    }
    bool sync() override { return static_cast<bool>(out_.flush()); }

  private:
    std::ostream& out_;
};

} // namespace

std::unique_ptr<ToolStream> tool_stream_of(std::ostream& out) {
    return std::make_unique<OstreamToolStream>(out);
}
