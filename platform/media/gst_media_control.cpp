#include "platform/media/gst_media_control.h"

#include <cdio/cdio.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/disc_reader.h"
#include "platform/media/wave_repair.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"

namespace platform::media {
namespace {
constexpr GstClockTime kOpenTimeout = 5 * GST_SECOND;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void EnsureGstreamer() {
  static bool done = [] {
    gst_init(nullptr, nullptr);
    return true;
  }();
  (void)done;
}

// The sink the music goes to: the pipeline text of TESSARIN_AUDIO_SINK, or the desktop's default.
GstElement* MakeAudioSink() {
  const char* description = std::getenv("TESSARIN_AUDIO_SINK");
  if (description && *description) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (error) {
      platform::DebugSkip("music", std::string("TESSARIN_AUDIO_SINK: ") + error->message);
      g_error_free(error);
      if (bin) gst_object_unref(bin);
      return nullptr;
    }
    return bin;
  }
  return gst_element_factory_make("autoaudiosink", nullptr);
}

// Pops the messages waiting on a pipeline's bus; true when the stream ended or failed.
bool DrainBusForEnd(GstElement* pipeline) {
  bool ended = false;
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* m = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) platform::DebugSkip("music", "playback error");
    ended = true;
    gst_message_unref(m);
  }
  gst_object_unref(bus);
  return ended;
}

constexpr GstMessageType kKeptMessages =
    GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_SEGMENT_DONE);

// Everything a pipeline posts but its end, its errors and the end of a looped segment is
// dropped as it is posted: a looping sound that nobody asks about would otherwise pile up
// messages for hours.
void KeepOnlyEndMessages(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(
      bus,
      [](GstBus*, GstMessage* m, gpointer) {
        if (GST_MESSAGE_TYPE(m) & kKeptMessages) return GST_BUS_PASS;
        gst_message_unref(m);  // a dropped message is the handler's to free
        return GST_BUS_DROP;
      },
      nullptr, nullptr);
  gst_object_unref(bus);
}

bool WaitForState(GstElement* pipeline, GstState target) {
  GstStateChangeReturn r = gst_element_set_state(pipeline, target);
  if (r == GST_STATE_CHANGE_FAILURE) return false;
  GstState state = GST_STATE_VOID_PENDING;
  r = gst_element_get_state(pipeline, &state, nullptr, kOpenTimeout);
  return r != GST_STATE_CHANGE_FAILURE && (r == GST_STATE_CHANGE_NO_PREROLL || state == target);
}

// True when the prerolled stream has a sound to play (a picture named .mp3 has none).
bool HasAudio(GstElement* playbin) {
  gint streams = 0;
  g_object_get(playbin, "n-audio", &streams, nullptr);
  return streams > 0;
}
}  // namespace

// A mended wave file (wave_repair.h) handed to playbin through an appsrc: its corrected
// header, then its whole frames. Read on GStreamer's streaming thread; it waits for nothing
// of ours.
class RepairedWave {
 public:
  RepairedWave(const std::string& path, WaveRepair repair) : repair_(std::move(repair)), file_(path, std::ios::binary) {}

  static void Setup(GstElement*, GstElement* source, RepairedWave* self) {
    g_object_set(source, "stream-type", GST_APP_STREAM_TYPE_RANDOM_ACCESS, "size", gint64(self->repair_.Size()),
                 "format", GST_FORMAT_BYTES, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* src, guint length, gpointer data) { static_cast<RepairedWave*>(data)->Feed(src, length); };
    callbacks.seek_data = [](GstAppSrc*, guint64 offset, gpointer data) {
      static_cast<RepairedWave*>(data)->offset_ = int64_t(offset);
      return gboolean(TRUE);
    };
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, self, nullptr);
  }

 private:
  void Feed(GstAppSrc* src, guint length) {
    const int64_t left = repair_.Size() - offset_;
    if (left <= 0 || !file_.is_open()) {
      gst_app_src_end_of_stream(src);
      return;
    }
    const size_t count = size_t(std::min<int64_t>(left, std::min<guint>(length ? length : 4096, 1 << 16)));
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, count, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const int64_t header = int64_t(repair_.header.size());
    for (size_t done = 0; done < count;) {
      const int64_t at = offset_ + int64_t(done);
      size_t piece = 0;
      if (at < header) {
        piece = size_t(std::min<int64_t>(header - at, int64_t(count - done)));
        std::memcpy(map.data + done, repair_.header.data() + at, piece);
      } else {
        file_.clear();
        file_.seekg(repair_.dataOffset + (at - header));
        file_.read(reinterpret_cast<char*>(map.data + done), std::streamsize(count - done));
        piece = size_t(std::max<std::streamsize>(file_.gcount(), 0));
        if (piece == 0) {
          std::memset(map.data + done, 0, count - done);  // the file shrank meanwhile: silence
          piece = count - done;
        }
      }
      done += piece;
    }
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_OFFSET(buffer) = guint64(offset_);
    offset_ += int64_t(count);
    gst_app_src_push_buffer(src, buffer);
  }

  WaveRepair repair_;
  std::ifstream file_;
  int64_t offset_ = 0;
};

// One music file on a playbin: opened, played, stopped, restarted, closed. Nothing of ours
// runs on GStreamer's streaming threads and no lock of ours is held while the state changes,
// so closing at any moment returns promptly.
class FilePlayer {
 public:
  ~FilePlayer() { Close(); }

  // Opens the file and waits (boundedly) until it can play; false for a file that is not sound.
  bool Open(const std::string& path) {
    if (!Build(path)) return false;
    if (!WaitForState(playbin_, GST_STATE_PAUSED) || DrainBusForEnd(playbin_) || !HasAudio(playbin_)) {
      Close();
      return false;
    }
    return true;
  }

  // A wave sound played in a loop: started on a thread of its own, so the caller never waits
  // for the file, whatever it holds; a file that cannot play or loop ends silently there.
  bool StartLoop(const std::string& path) {
    if (!Build(path)) return false;
    looper_ = std::thread([this] { Loop(); });
    return true;
  }

  bool Play() {
    if (!playbin_) return false;
    if (ended_) {
      // After its end the stream starts again from its beginning, through READY (no flushing seek).
      gst_element_set_state(playbin_, GST_STATE_READY);
      WaitForState(playbin_, GST_STATE_PAUSED);
      ended_ = false;
    }
    playing_ = gst_element_set_state(playbin_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    return playing_;
  }

  bool PlayFrom(gint64 milliseconds) {
    if (!playbin_) return false;
    if (ended_) {
      gst_element_set_state(playbin_, GST_STATE_READY);
      WaitForState(playbin_, GST_STATE_PAUSED);
      ended_ = false;
    }
    gst_element_seek_simple(playbin_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            milliseconds * GST_MSECOND);
    return Play();
  }

  void Stop() {
    if (!playbin_) return;
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    playing_ = false;
  }

  std::string Mode() {
    if (!playbin_) return "not ready";
    if (DrainBusForEnd(playbin_)) ended_ = true;  // playbin stays PLAYING after its end
    if (ended_) return "stopped";
    return playing_ ? "playing" : "stopped";
  }

  void Close() {
    stopping_ = true;
    if (looper_.joinable()) looper_.join();  // it only ever waits with short timeouts
    if (!playbin_) return;
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_object_unref(playbin_);
    playbin_ = nullptr;
    repaired_.reset();
  }

 private:
  static constexpr GstClockTime kStep = 100 * GST_MSECOND;  // how often the looper looks at stopping_

  bool Build(const std::string& path) {
    EnsureGstreamer();
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (uri == nullptr) return false;
    playbin_ = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = MakeAudioSink();
    if (!playbin_ || !sink) {
      if (sink) gst_object_unref(sink);
      g_free(uri);
      return false;
    }
    if (std::optional<WaveRepair> repair = WaveRepairOf(path)) {
      repaired_ = std::make_unique<RepairedWave>(path, std::move(*repair));
      g_object_set(playbin_, "uri", "appsrc://", nullptr);
      g_signal_connect(playbin_, "source-setup", G_CALLBACK(&RepairedWave::Setup), repaired_.get());
    } else {
      g_object_set(playbin_, "uri", uri, nullptr);
    }
    g_object_set(playbin_, "audio-sink", sink, "flags", 0x2 /* audio only */, nullptr);
    g_free(uri);
    KeepOnlyEndMessages(playbin_);
    return true;
  }

  // Waits for a state change in short steps, giving up when asked to stop or after the
  // open timeout.
  bool Reach(GstState target) {
    if (gst_element_set_state(playbin_, target) == GST_STATE_CHANGE_FAILURE) return false;
    for (GstClockTime waited = 0; waited < kOpenTimeout && !stopping_; waited += kStep) {
      GstState state = GST_STATE_VOID_PENDING;
      const GstStateChangeReturn r = gst_element_get_state(playbin_, &state, nullptr, kStep);
      if (r == GST_STATE_CHANGE_FAILURE) return false;
      if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) return true;
    }
    return false;
  }

  // The loop: segment seeks to the start each time the end is reached, so the sound goes on
  // without a gap in one pipeline (no new elements per round, nothing to pile up). A file
  // whose rounds take no time (nothing to play in it) is given up instead of spun.
  void Loop() {
    const GstSeekFlags first = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_SEGMENT);
    if (!Reach(GST_STATE_PAUSED) || !HasAudio(playbin_) ||
        !gst_element_seek(playbin_, 1.0, GST_FORMAT_TIME, first, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1) ||
        !Reach(GST_STATE_PLAYING)) {
      if (!stopping_) platform::DebugSkip("music", "the wave file cannot be played");
      return;
    }
    GstBus* bus = gst_element_get_bus(playbin_);
    int emptyRounds = 0;
    while (!stopping_) {
      GstMessage* m = gst_bus_timed_pop_filtered(bus, kStep, kKeptMessages);
      if (m == nullptr) continue;
      const GstMessageType type = GST_MESSAGE_TYPE(m);
      if (type == GST_MESSAGE_ERROR) {
        gst_message_unref(m);
        platform::DebugSkip("music", "playback error in the wave file");
        break;  // silence from here
      }
      // The end of a round: a segment's end, or the stream's end where the parser does not keep
      // segments (MP3 frames inside a wave file). A round that reached no further than its
      // start played nothing.
      gint64 reached = 0;
      if (type == GST_MESSAGE_SEGMENT_DONE) gst_message_parse_segment_done(m, nullptr, &reached);
      else if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &reached)) reached = 0;
      gst_message_unref(m);
      emptyRounds = reached <= 0 ? emptyRounds + 1 : 0;
      if (emptyRounds > 50) {
        platform::DebugSkip("music", "the wave file holds nothing to loop");
        break;
      }
      // After a segment's end the next round follows without a gap; after the stream's end a
      // flushing seek starts it again.
      const GstSeekFlags again = type == GST_MESSAGE_SEGMENT_DONE ? GST_SEEK_FLAG_SEGMENT : first;
      gst_element_seek(playbin_, 1.0, GST_FORMAT_TIME, again, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1);
    }
    gst_object_unref(bus);
  }

  GstElement* playbin_ = nullptr;
  std::unique_ptr<RepairedWave> repaired_;  // outlives the pipeline that reads it
  std::thread looper_;
  std::atomic<bool> stopping_{false};
  bool playing_ = false;
  bool ended_ = false;
};

// The audio CD: the disc's sectors fed to GStreamer as one stream, so that one track follows
// the next without a gap and without anyone asking; data tracks are passed over.
class CdPlayer {
 public:
  ~CdPlayer() { Close(); }

  bool Open() {
    EnsureGstreamer();
    const char* chosen = std::getenv("TESSARIN_CDROM");
    char* defaultDevice = chosen ? nullptr : cdio_get_default_device(nullptr);
    std::string device = chosen ? chosen : (defaultDevice ? defaultDevice : "");
    if (defaultDevice) free(defaultDevice);
    if (device.empty()) return false;
    disc_ = OpenDiscReader(device);
    return true;
  }

  // Reads the table of contents afresh (a disc may have been changed); false without a disc.
  bool ReadToc() {
    std::lock_guard<std::mutex> lock(mutex_);
    tracks_ = disc_->ReadToc();
    return !tracks_.empty();
  }

  int TrackCount() const { return int(tracks_.size()); }
  // A track that can be played: on the disc, and holding sound (a data track is as good as
  // missing: it has no start to give out or to play from).
  bool HasAudioTrack(int track) const {
    const DiscTrack* t = Find(track);
    return t != nullptr && t->audio;
  }
  std::string TrackStart(int track) const { return FormatTmsf(track, 0); }

  int CurrentTrack() {
    Follow();
    if (!pipeline_ || ended_) return current_;
    gint64 position = 0;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) || position < 0) return current_;
    std::lock_guard<std::mutex> lock(mutex_);
    return TrackAfter(playStart_, int(position * kCdSectorsPerSecond / GST_SECOND));
  }

  std::string Mode() {
    Follow();
    if (!pipeline_ || ended_ || !playing_) return "stopped";
    return "playing";
  }

  // Plays from a position in an audio track.
  bool Play(int track, int frames) {
    const DiscTrack* t = Find(track);
    if (!t || !t->audio) return false;
    // Bound-check against the table of contents: a position past the track is refused.
    if (frames < 0 || frames > t->last - t->start) return false;
    current_ = track;
    ended_ = false;
    std::optional<int> from = NextAudioSector(t->start + frames);
    if (!from) {
      ended_ = true;
      playing_ = false;
      return true;
    }
    return StartAt(*from);
  }

  // Plays on from where play stopped; at the start, or once the disc has ended, from the
  // start of the current track or the first one. A data track is passed over to the first
  // audio track after it (a mixed-mode disc starts with one): its bytes are never heard.
  bool Resume() {
    if (!ended_ && pipeline_) {
      playing_ = gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
      return playing_;
    }
    const DiscTrack* t = AudioTrackFrom(ended_ ? 0 : current_);
    if (t == nullptr) t = AudioTrackFrom(0);
    if (t == nullptr) return false;  // no sound on the disc at all
    current_ = t->number;
    ended_ = false;
    return StartAt(t->start);
  }

  void Stop() {
    if (pipeline_) {
      current_ = CurrentTrack();
      gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    }
    playing_ = false;
  }

  void Close() {
    if (pipeline_) {
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      gst_object_unref(pipeline_);
      pipeline_ = nullptr;
      source_ = nullptr;
    }
    playing_ = false;
  }

 private:
  static constexpr int kSectorsPerBuffer = 15;  // 200 ms of sound

  const DiscTrack* Find(int track) const {
    for (const DiscTrack& t : tracks_)
      if (t.number == track) return &t;
    return nullptr;
  }
  // The first audio track numbered at least `track`.
  const DiscTrack* AudioTrackFrom(int track) const {
    for (const DiscTrack& t : tracks_)
      if (t.audio && t.number >= track) return &t;
    return nullptr;
  }
  // The track a sector belongs to: its pregap counts as its own, as a drive reports it.
  const DiscTrack* TrackHolding(int lsn) const {
    for (const DiscTrack& t : tracks_)
      if (lsn >= t.pregap && lsn <= t.last) return &t;
    return nullptr;
  }

  // The first audio sector at or after lsn, passing over data tracks; nothing past the disc.
  std::optional<int> NextAudioSector(int lsn) const {
    for (const DiscTrack& t : tracks_) {
      if (!t.audio || t.last < lsn) continue;
      return std::max(lsn, t.pregap);
    }
    return std::nullopt;
  }

  // The track holding the sector reached after playing `played` sectors from `from`.
  int TrackAfter(int from, int played) const {
    int lsn = from;
    const DiscTrack* last = TrackHolding(from);
    for (const DiscTrack& t : tracks_) {
      if (!t.audio || t.last < lsn) continue;
      lsn = std::max(lsn, t.pregap);
      last = &t;
      if (played <= t.last - lsn) return t.number;
      played -= t.last - lsn + 1;
      lsn = t.last + 1;
    }
    return last ? last->number : current_;
  }

  bool BuildPipeline() {
    pipeline_ = gst_pipeline_new(nullptr);
    source_ = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = MakeAudioSink();
    if (!source_ || !convert || !resample || !sink) {
      for (GstElement* e : {source_, convert, resample, sink})
        if (e) gst_object_unref(e);
      gst_object_unref(pipeline_);
      pipeline_ = source_ = nullptr;
      return false;
    }
    GstCaps* caps = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2");
    g_object_set(source_, "caps", caps, "format", GST_FORMAT_TIME, "max-bytes", guint64(kCdSectorBytes * 75),
                 nullptr);
    gst_caps_unref(caps);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* src, guint, gpointer self) { static_cast<CdPlayer*>(self)->Feed(src); };
    gst_app_src_set_callbacks(GST_APP_SRC(source_), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(pipeline_), source_, convert, resample, sink, nullptr);
    gst_element_link_many(source_, convert, resample, sink, nullptr);
    KeepOnlyEndMessages(pipeline_);
    return true;
  }

  bool StartAt(int lsn) {
    if (!pipeline_ && !BuildPipeline()) return false;
    // READY stops the feeding thread and empties the queue before the new start.
    gst_element_set_state(pipeline_, GST_STATE_READY);
    gst_element_get_state(pipeline_, nullptr, nullptr, kOpenTimeout);
    DrainBusForEnd(pipeline_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      playStart_ = next_ = lsn;
      fedFrames_ = 0;
    }
    playing_ = gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    return playing_;
  }

  // Runs on GStreamer's streaming thread whenever the queue wants more sound.
  void Feed(GstAppSrc* src) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<int> at = NextAudioSector(next_);
    if (!at) {
      lock.unlock();
      gst_app_src_end_of_stream(src);
      return;
    }
    const DiscTrack* track = TrackHolding(*at);
    const int count = std::min(kSectorsPerBuffer, track->last - *at + 1);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size_t(count) * kCdSectorBytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    if (!disc_->ReadAudio(*at, count, map.data)) {
      std::memset(map.data, 0, map.size);  // an unreadable stretch plays as silence
      platform::DebugSkip("music", "audio sectors could not be read");
    }
    gst_buffer_unmap(buffer, &map);
    const guint64 frames = guint64(count) * (kCdSectorBytes / 4);
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(fedFrames_, GST_SECOND, 44100);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, 44100);
    fedFrames_ += frames;
    next_ = *at + count;
    lock.unlock();
    gst_app_src_push_buffer(src, buffer);
  }

  // An end posted on the bus: the last sound of the disc has been heard.
  void Follow() {
    if (!pipeline_ || ended_ || !DrainBusForEnd(pipeline_)) return;
    current_ = CurrentTrackAtEnd();
    ended_ = true;
    playing_ = false;
  }
  int CurrentTrackAtEnd() const {
    for (auto t = tracks_.rbegin(); t != tracks_.rend(); ++t)
      if (t->audio) return t->number;
    return current_;
  }

  std::unique_ptr<DiscReader> disc_;
  std::vector<DiscTrack> tracks_;
  std::mutex mutex_;  // the feeding thread reads the disc and the table of contents
  GstElement* pipeline_ = nullptr;
  GstElement* source_ = nullptr;
  int playStart_ = 0;
  int next_ = 0;
  guint64 fedFrames_ = 0;
  int current_ = 1;
  bool playing_ = false;
  bool ended_ = false;
};

std::vector<std::string> SplitCommand(const std::string& command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    if (i >= command.size()) break;
    if (command[i] == '"') {
      // The quoted part ends at the last quote: a file name may itself hold quotes, and no
      // command this service takes has two quoted parts.
      size_t close = command.rfind('"');
      if (close <= i) close = std::string::npos;
      if (close == std::string::npos) close = command.size();
      words.push_back(command.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t end = i;
      while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end]))) ++end;
      words.push_back(command.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

std::string FormatTmsf(int track, int frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", track, frames / 75 / 60, frames / 75 % 60, frames % 75);
  return text;
}

bool ParseTmsf(const std::string& text, int* track, int* frames) {
  int t = 0, m = 0, s = 0, f = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d:%2d%c", &t, &m, &s, &f, &tail) != 4) return false;
  if (t < 1 || m < 0 || s < 0 || s > 59 || f < 0 || f > 74 || text.size() != 11) return false;
  *track = t;
  *frames = (m * 60 + s) * 75 + f;
  return true;
}

GstMediaControl::GstMediaControl() = default;
GstMediaControl::~GstMediaControl() = default;

int32_t GstMediaControl::mciSendStringA(const std::string& command, char* reply, uint32_t capacity) {
  std::string text;
  int32_t code = Run(command, &text);
  if (code == 0 && reply != nullptr && capacity > 0) {
    if (text.size() + 1 > capacity) return kReplyTooLong;  // a reply always ends inside the buffer
    std::memcpy(reply, text.c_str(), text.size() + 1);
  }
  return code;
}

bool GstMediaControl::mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) {
  static const std::map<int32_t, const char*> descriptions = {
      {kUnrecognizedCommand, "The command is not recognised."},
      {kUnknownDevice, "The device is not open or not known."},
      {kDeviceNotReady, "The device is not ready: no drive or no readable disc."},
      {kCannotOpen, "The file cannot be opened or played."},
      {kOutOfRange, "The track or position is outside the disc."},
      {kBadPosition, "The position is not one this device gave."},
      {kReplyTooLong, "The reply does not fit the buffer."},
      {kPlaybackFailed, "Playback could not start."},
  };
  auto it = descriptions.find(code);
  if (it == descriptions.end() || buffer == nullptr || capacity == 0) return false;
  std::strncpy(buffer, it->second, capacity - 1);
  buffer[capacity - 1] = '\0';
  return true;
}

int32_t GstMediaControl::Run(const std::string& command, std::string* reply) {
  std::vector<std::string> words = SplitCommand(command);
  if (words.size() < 2) return kUnrecognizedCommand;
  words[0] = Lower(words[0]);
  std::string device = Lower(words[1]);
  if (device == "cdaudio") return RunCd(words, reply);
  return RunFile(words, reply);
}

int32_t GstMediaControl::RunCd(const std::vector<std::string>& w, std::string* reply) {
  const std::string& verb = w[0];
  std::vector<std::string> rest;
  for (size_t i = 2; i < w.size(); ++i) rest.push_back(Lower(w[i]));
  auto restIs = [&](std::initializer_list<const char*> expected) {
    if (rest.size() != expected.size()) return false;
    size_t i = 0;
    for (const char* e : expected)
      if (rest[i++] != e) return false;
    return true;
  };
  if (verb == "open" && rest.empty()) {
    // A drive that cannot be opened (none on this computer) leaves the device closed: every
    // later command gets the not-open reply and nothing looks for a disc.
    auto player = std::make_unique<CdPlayer>();
    if (!player->Open() || !player->ReadToc()) {
      cd_.reset();
      return kDeviceNotReady;
    }
    cd_ = std::move(player);
    return 0;
  }
  if (!cd_) return kUnknownDevice;
  if (verb == "set" && restIs({"time", "format", "tmsf"})) return 0;
  if (verb == "close" && rest.empty()) {
    cd_.reset();
    return 0;
  }
  if (verb == "stop" && rest.empty()) {
    cd_->Stop();
    return 0;
  }
  if (!cd_->ReadToc() && cd_->TrackCount() == 0) return kDeviceNotReady;
  if (verb == "status") {
    if (restIs({"current", "track"})) *reply = std::to_string(cd_->CurrentTrack());
    else if (restIs({"number", "of", "tracks"})) *reply = std::to_string(cd_->TrackCount());
    else if (restIs({"mode"})) *reply = cd_->Mode();
    else if (rest.size() == 3 && rest[0] == "position" && rest[1] == "track") {
      char* end = nullptr;
      long track = std::strtol(rest[2].c_str(), &end, 10);
      if (rest[2].empty() || *end != '\0' || !cd_->HasAudioTrack(int(track))) return kOutOfRange;
      *reply = cd_->TrackStart(int(track));
    } else {
      return kUnrecognizedCommand;
    }
    return 0;
  }
  if (verb == "play") {
    if (rest.empty()) return cd_->Resume() ? 0 : kPlaybackFailed;
    // "from P" and "to P": every position must be one this service gives out.
    int track = 0, frames = 0, endTrack = 0, endFrames = 0;
    bool haveFrom = false;
    for (size_t i = 0; i + 1 < rest.size() + 1; i += 2) {
      if (i + 1 >= rest.size()) return kUnrecognizedCommand;
      if (rest[i] == "from") {
        if (!ParseTmsf(rest[i + 1], &track, &frames)) return kBadPosition;
        haveFrom = true;
      } else if (rest[i] == "to") {
        if (!ParseTmsf(rest[i + 1], &endTrack, &endFrames)) return kBadPosition;
      } else {
        return kUnrecognizedCommand;
      }
    }
    if (!haveFrom) return cd_->Resume() ? 0 : kPlaybackFailed;
    if (!cd_->HasAudioTrack(track)) return kOutOfRange;
    return cd_->Play(track, frames) ? 0 : kPlaybackFailed;
  }
  return kUnrecognizedCommand;
}

int32_t GstMediaControl::RunFile(const std::vector<std::string>& w, std::string* reply) {
  const std::string& verb = w[0];
  if (verb == "open") {
    // open "<file>" type <device> alias <name>
    std::string alias = w[1];
    for (size_t i = 2; i + 1 < w.size(); ++i)
      if (Lower(w[i]) == "alias") alias = w[i + 1];
    // Only a regular file is handed to the decoders: a device or a pipe would be read for ever.
    if (!platform::IsReadableRegularFile(w[1])) return kCannotOpen;
    auto player = std::make_unique<FilePlayer>();
    if (!player->Open(w[1])) return kCannotOpen;
    files_[Lower(alias)] = std::move(player);
    return 0;
  }
  auto it = files_.find(Lower(w[1]));
  if (it == files_.end()) return kUnknownDevice;
  FilePlayer& p = *it->second;
  if (verb == "play") {
    if (w.size() == 4 && Lower(w[2]) == "from") {
      char* end = nullptr;
      long ms = std::strtol(w[3].c_str(), &end, 10);
      if (w[3].empty() || *end != '\0' || ms < 0) return kBadPosition;
      return p.PlayFrom(ms) ? 0 : kPlaybackFailed;
    }
    if (w.size() != 2) return kUnrecognizedCommand;
    return p.Play() ? 0 : kPlaybackFailed;
  }
  if (verb == "status" && w.size() == 3 && Lower(w[2]) == "mode") {
    *reply = p.Mode();
    return 0;
  }
  if (verb == "stop" && w.size() == 2) {
    p.Stop();
    return 0;
  }
  if (verb == "close" && w.size() == 2) {
    files_.erase(it);
    return 0;
  }
  return kUnrecognizedCommand;
}

bool GstMediaControl::PlaySoundA(const char* name, uint32_t flags) {
  wave_.reset();
  if (name == nullptr) return true;
  // A file that cannot be read fails at once; what it holds is found out while it plays,
  // on the player's own thread (the caller never waits on a file).
  if (!platform::IsReadableRegularFile(name)) return false;
  auto player = std::make_unique<FilePlayer>();
  const bool started = (flags & SND_LOOP) ? player->StartLoop(name) : player->Open(name) && player->Play();
  if (!started) return false;
  wave_ = std::move(player);
  return true;
}

uint32_t GstMediaControl::waveOutGetNumDevs() {
  EnsureGstreamer();
  GstElement* sink = MakeAudioSink();
  if (sink == nullptr) return 0;
  gst_object_unref(gst_object_ref_sink(sink));
  return 1;
}
}  // namespace platform::media
