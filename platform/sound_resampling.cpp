// Resampling: the channels of each rate other than the output's are mixed at that rate into the
// rate's bus, and each bus goes through one band-limited resampler (libsoxr) to the output rate.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "platform/media_libraries_private.h"
#include "platform/sound_library.h"
#include "platform/sound_library_private.h"

using namespace soundlibrary;

namespace {

// Own-rate frames a rate's bus mixes for its resampler at a time: small, so
// that the mixing runs little ahead of what is heard.
const size_t kBusFeedFrames = 128;

// The bus of one rate. It runs from the first block in which one of its channels
// plays until a block in which none does; it then starts afresh.
struct RateBus {
  int rate = 0;
  soxr_t soxr = nullptr;
  bool running = false;
  uint64_t fedFrames = 0;     // own-rate frames handed to the resampler since it started
  uint64_t outputFrames = 0;  // output frames it made since then
  float feed[kBusFeedFrames * 2];
};

// The buses made so far, never freed. A plain table, constant-initialised like
// every global of the layer; a new bus is made only while every bus's rate is
// held by a channel, so there are never more buses than channels.
RateBus* rateBuses[FMOD_MAX_CHANNELS];
int rateBusCount = 0;

float busOutput[kMixBlockFrames * kOutputChannels];

// Adds up to frames own-rate frames of the channel, from its feed position on,
// into feed at the channel's volume.
void feedChannel(ChannelRecord& channel, float* feed, size_t frames) {
  size_t done = static_cast<size_t>(std::min<uint64_t>(frames, channel.feedDelay));
  channel.feedDelay -= done;
  if (channel.releasing) frames = std::min<uint64_t>(frames, done + releaseFramesLeft(channel));
  while (done < frames) {
    const int16_t* data = nullptr;
    size_t count = 0;
    if (!ownFramesFrom(*channel.sound, channel.feedFrame, frames - done, data, count)) {
      channel.feedEnded = true;
      return;
    }
    float* into = feed + done * 2;
    for (size_t i = 0; i < count; ++i) {
      float gain = channel.gain;
      if (channel.heldFrames > 0) {
        --channel.heldFrames;
      } else {
        gain = nextGain(channel);
      }
      into[i * 2] += data[i * 2] * gain;
      into[i * 2 + 1] += data[i * 2 + 1] * gain;
    }
    channel.mixedYet = true;
    done += count;
    channel.feedFrame += static_cast<uint32_t>(count);
  }
}

// The bus's resampler asks for its input: the running channels of its rate,
// mixed at that rate (silence when there are none).
size_t feedBus(void* state, soxr_in_t* data, size_t requested) {
  RateBus& bus = *static_cast<RateBus*>(state);
  size_t frames = std::min(requested, kBusFeedFrames);
  std::fill(bus.feed, bus.feed + frames * 2, 0.0f);
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && channel.sound->rate == bus.rate && !channel.feedEnded) {
      feedChannel(channel, bus.feed, frames);
    }
  }
  *data = bus.feed;
  bus.fedFrames += frames;
  return frames;
}

soxr_t makeSoxr(int rate) {
  soxr_io_spec_t io = soxrLibrary().soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxrLibrary().soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxrLibrary().soxr_runtime_spec(1);
  return soxrLibrary().soxr_create(rate, kOutputRate, kOutputChannels, nullptr, &io, &quality, &runtime);
}

// Empties the bus's resampler and points its input at the bus again.
void resetResampler(RateBus& bus) {
  soxrLibrary().soxr_clear(bus.soxr);
  soxrLibrary().soxr_set_input_fn(bus.soxr, feedBus, &bus, kBusFeedFrames);
}

// Makes the bus start afresh at the next block that plays on it.
void stopBus(RateBus& bus) {
  bus.running = false;
  bus.fedFrames = 0;
  bus.outputFrames = 0;
  resetResampler(bus);
}

RateBus* busFor(int rate) {
  for (int i = 0; i < rateBusCount; ++i) {
    if (rateBuses[i]->rate == rate) return rateBuses[i];
  }
  return nullptr;
}

// Output frames from now until a frame handed to the bus's resampler next is heard.
uint64_t busLag(const RateBus& bus) {
  uint64_t fedAsOutput = (bus.fedFrames * kOutputRate + bus.rate / 2) / bus.rate;
  return fedAsOutput > bus.outputFrames ? fedAsOutput - bus.outputFrames : 0;
}

bool rateInUse(int rate) {
  for (const ChannelRecord& channel : channelTable) {
    if (channel.active && channel.sound->rate == rate) return true;
  }
  return false;
}

// Output frames until the first of the bus's running channels ends; 0 when
// none runs. A channel already at its end (set there by a seek) ends here.
uint64_t busFramesToFirstEnd(RateBus& bus) {
  uint64_t first = 0;
  for (ChannelRecord& channel : channelTable) {
    if (runningChannel(channel) && channel.sound->rate == bus.rate) {
      uint64_t toEnd = outputFramesToEnd(channel);
      if (toEnd == 0) {
        endChannel(channel);
        continue;
      }
      if (channel.releasing) {
        // A paused channel is heard up to the last frame of its ramp down, and no further.
        const uint64_t releaseEnd = uint64_t{channel.feedFrame} + releaseFramesLeft(channel);
        const uint64_t at = (uint64_t{channel.frame} << 32) | channel.fraction;
        if (at >= releaseEnd << 32) {
          channel.releasing = false;
          continue;
        }
        toEnd = std::min(toEnd, channel.holdFrames +
                                    ((releaseEnd << 32) - at + channel.step - 1) / channel.step);
      }
      if (first == 0 || toEnd < first) first = toEnd;
    }
  }
  return first;
}

// Adds frames output frames of the bus into sums and moves its channels'
// positions on, in pieces that end where a channel ends. When no channel runs
// any more the bus stops there: the filter's ringing after the last sound's
// end is not heard, so a sound ends where its length says.
void mixBus(RateBus& bus, float* sums, int frames) {
  int done = 0;
  while (done < frames) {
    uint64_t piece = std::min<uint64_t>(frames - done, busFramesToFirstEnd(bus));
    if (piece == 0) {
      if (bus.running) stopBus(bus);
      return;
    }
    bus.running = true;
    size_t made = soxrLibrary().soxr_output(bus.soxr, busOutput, piece);
    bus.outputFrames += made;
    float* into = sums + done * 2;
    for (size_t i = 0; i < made * 2; ++i) into[i] += busOutput[i];
    for (ChannelRecord& channel : channelTable) {
      if (runningChannel(channel) && channel.sound->rate == bus.rate) {
        advanceChannel(channel, piece);
        if (channel.active && channel.feedEnded && channel.frame >= channel.feedFrame) {
          endChannel(channel);  // a stream that ended before its length said
        }
        // A paused channel whose ramp down has been fed stops once that is heard.
        if (channel.releasing && releaseFramesLeft(channel) == 0 &&
            channel.frame >= channel.feedFrame) {
          channel.releasing = false;
        }
      }
    }
    done += static_cast<int>(piece);
  }
}

}  // namespace

namespace soundlibrary {

void stopEveryBus() {
  for (int i = 0; i < rateBusCount; ++i) {
    if (rateBuses[i]->running) stopBus(*rateBuses[i]);
  }
}

// Points the channel's bus feed at the position heard.
void feedFromPosition(ChannelRecord& channel) {
  channel.feedFrame = channel.frame;
  channel.feedEnded = false;
  channel.holdFrames = 0;
  channel.feedDelay = 0;
  channel.heldFrames = 0;
  const RateBus* bus = atOutputRate(*channel.sound) ? nullptr : busFor(channel.sound->rate);
  channel.busJoin = bus != nullptr && bus->running ? bus->fedFrames : 0;
}

// The bus is cleared and refed from bus frame start, chosen a little before the frame heard now
// (long enough before it for the filter to be full again) and where an output frame falls
// exactly on a bus frame, so that the refed resampler makes, from what is heard now on, the very
// frames it would have made. Every channel is refed from that frame at its level as it is; the
// releasing channel's ramp down starts at the frame heard now. The output frames up to now are
// made again and dropped.
void releaseFromBus(ChannelRecord& releasing) {
  RateBus* bus = busFor(releasing.sound->rate);
  if (bus == nullptr || !bus->running) return;
  const uint64_t rate = static_cast<uint64_t>(bus->rate);
  const uint64_t period = kOutputRate / std::gcd<uint64_t>(rate, kOutputRate);  // output frames
  const uint64_t priming = 3 * busLag(*bus) + 1024;
  const uint64_t heardOut = bus->outputFrames;
  uint64_t startOut = heardOut > priming ? (heardOut - priming) / period * period : 0;
  const uint64_t start = startOut * rate / kOutputRate;
  const uint64_t heard =
      (heardOut * rate + kOutputRate - 1) / kOutputRate;  // first bus frame heard
  const uint64_t fed = bus->fedFrames;
  for (ChannelRecord& channel : channelTable) {
    if (!runningChannel(channel) || channel.sound->rate != bus->rate) continue;
    const uint64_t from = std::max(start, channel.busJoin);
    const uint64_t fedHere = fed > from ? fed - from : 0;  // its frames fed from there on
    channel.feedFrame -= static_cast<uint32_t>(std::min<uint64_t>(fedHere, channel.feedFrame));
    channel.feedDelay = from - start;
    channel.feedEnded = false;
    channel.heldFrames = &channel == &releasing ? (heard > from ? heard - from : 0) : fedHere;
  }
  resetResampler(*bus);
  bus->fedFrames = start;
  bus->outputFrames = startOut;
  for (uint64_t left = heardOut - startOut; left > 0;) {
    const size_t made =
        soxrLibrary().soxr_output(bus->soxr, busOutput, std::min<uint64_t>(left, kMixBlockFrames));
    if (made == 0) break;
    bus->outputFrames += made;
    left -= made;
  }
}

// A channel about to run on its bus from its feed position (started, resumed or
// seeked). Where no other channel runs the bus starts afresh, so that nothing
// left in the resampler from before is heard; otherwise the channel's position
// waits for the bus's lag, so that it reads what is heard.
void joinBus(ChannelRecord& joining) {
  joining.busJoin = 0;
  if (atOutputRate(*joining.sound)) return;
  RateBus* bus = busFor(joining.sound->rate);
  if (bus == nullptr || !bus->running) return;
  for (const ChannelRecord& channel : channelTable) {
    if (&channel != &joining && runningChannel(channel) &&
        channel.sound->rate == joining.sound->rate) {
      joining.holdFrames = busLag(*bus);
      joining.busJoin = bus->fedFrames;
      return;
    }
  }
  stopBus(*bus);
}

// The bus of a rate other than the output's, made ready: an existing one, one
// whose rate no channel holds any more, or a new one. False when no resampler
// can be made.
bool readyBusFor(int rate) {
  if (busFor(rate) != nullptr) return true;
  RateBus* bus = nullptr;
  for (int i = 0; i < rateBusCount; ++i) {
    if (!rateInUse(rateBuses[i]->rate)) bus = rateBuses[i];
  }
  if (bus == nullptr) {
    if (rateBusCount == FMOD_MAX_CHANNELS) return false;
    bus = new RateBus;
    rateBuses[rateBusCount++] = bus;
  }
  soxrLibrary().soxr_delete(bus->soxr);
  bus->rate = rate;
  bus->soxr = makeSoxr(rate);
  if (bus->soxr == nullptr) {
    bus->rate = 0;
    return false;
  }
  stopBus(*bus);
  return true;
}

void mixEveryBus(float* sums, int frames) {
  for (int i = 0; i < rateBusCount; ++i) mixBus(*rateBuses[i], sums, frames);
}

}  // namespace soundlibrary
