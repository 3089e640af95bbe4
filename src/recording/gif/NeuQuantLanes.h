// NeuQuant's learning and nearest-colour search at one register width. Not a header of its own:
// each instruction-set file (NeuQuantBaseline.cpp, NeuQuantAvx2.cpp, NeuQuantAvx512.cpp) includes
// it inside its unnamed namespace, after defining for its width `kWidth` (bytes), the vector types
// S16 (short), U16 (unsigned short) and I32 (int) of that size, and
//   I32 interleave_lo(U16 a, U16 b), interleave_hi(U16 a, U16 b)
//       the 16-bit interleave of the low (high) four of each group of eight lanes, as the
//       processor's unpack instructions take them: a's element in the low half of each 32-bit lane
//   int lowest(I32 keys)              the smallest lane
//   U16 multiply_high(U16 a, U16 b)   the high 16 bits of each unsigned product a × b
//   U16 average(U16 a, U16 b)         (a + b + 1) >> 1 in each lane, without overflow
//   S16 signed_like(S16 m, S16 d)     m where d > 0, −m where d < 0 (0 where d is 0)
//   U16 select(U16 mask, U16 a, U16 b)   a where the mask lane is all ones, else b
//   constexpr bool kLaneMinimums      how the contest keeps its minimums (see `contest`): per lane in
//       16 bits, with the keys made once at the end (true: fewer steps where a 32-bit minimum
//       takes several, as on SSE2), or as 32-bit keys block by block (false)
// Everything else is plain vector arithmetic, which the width's instructions do in one step each
// (the files are built with -Werror=vector-operation-performance, so an operation the compiler would
// split into single elements stops the build).
//
// The contest takes the neurons L = kWidth / 2 at a time. It computes what the published contest
// computes, in 16-bit lanes where the values allow and with keys of 32 bits for the minimums: the
// smallest distance and its neuron are found together as the minimum of distance << 16 | neuron
// number, which also picks the lowest-numbered neuron among equals, as the one-at-a-time loop does.
// The frequency updates are element-wise.
//
// Value ranges, which the 16-bit lanes rely on:
// - A neuron component moves towards a sample by at most the whole distance, so it stays within
//   0..4080 (16 × 255); a distance is at most 3 × 4080 = 12240.
// - The bias is not kept: every step keeps bias + 1024 × freq at its starting value 1024 × 512
//   (the decay moves betafreq × 1024 from one to the other, a win adds 64 to freq and takes 65536
//   from the bias), so bias = 1024 × (512 − freq), and bias >> 12 is (512 − freq) >> 2, both
//   rounded down: −⌈f / 4⌉ with f = freq − 512.
// - freq starts at 512, never falls below it (the decay is 0 under 1024) and never passes 65536
//   (freq − (freq >> 10) + 64 is at most 65536 from there), so f is within 0..65024 and
//   ⌈f / 4⌉ = (f + 3) >> 2 at most 16256; the biased distance is at most 28496. The network
//   keeps s = f + 3 (3..65027), whose bias term is s >> 2.
// - betafreq = (f + 512) >> 10 = (s + 509) >> 10 = average(s, 508) >> 9, which stays within 16
//   bits.
// The decayed frequencies are stored as whole vectors as they are made; the winner's 64 is then
// added to its vector (loaded back from that store) with one more whole-vector store, so the next
// contest's loads take every block straight from a store of the same size.

constexpr int kLanes = kWidth / 2;  // neurons a vector
constexpr int kBlocks = kNetSize / kLanes;
static_assert(kNetSize % kLanes == 0, "the network is whole vectors");

template <class V>
V load(const void* from) {
  V v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}
template <class V>
void store(void* to, V v) {
  __builtin_memcpy(to, &v, sizeof v);
}

template <class V>
V iota() {
  V v{};
  for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(v[0])); ++i) v[i] = static_cast<decltype(+v[0])>(i);
  return v;
}

template <class V>
V absolute(V v) {
  return v < 0 ? -v : v;
}

template <class V>
V smaller(V a, V b) {
  return a < b ? a : b;
}

// kBeta in lane l of the vector loaded from kBetaInLane.lanes + kLanes − l, 0 in the others.
struct BetaInLane {
  alignas(kWidth) unsigned short lanes[2 * kLanes];
};
constexpr BetaInLane beta_in_lane() {
  BetaInLane table{};
  table.lanes[kLanes] = kBeta;
  return table;
}
constexpr BetaInLane kBetaInLane = beta_in_lane();

// Finds the neuron closest to the sample with the bias that favours rarely chosen neurons (the
// one returned) and updates every neuron's frequency.
__attribute__((always_inline)) inline int contest(const LearningNetwork& net, int r, int g, int b) {
  const S16 vr = static_cast<short>(r) - S16{};
  const S16 vg = static_cast<short>(g) - S16{};
  const S16 vb = static_cast<short>(b) - S16{};
  const U16 lanes = iota<U16>();
  I32 best = 0x7FFFFFFF - I32{}, best_biased = best;
  // kLaneMinimums: each lane keeps its smallest distance and the first neuron with it (16-bit
  // minimum and compare, a select), and the keys are made once at the end.
  S16 lane_dist = 0x7FFF - S16{}, lane_biased = lane_dist;
  U16 lane_index = U16{}, lane_biased_index = U16{};
  for (int k = 0; k < kBlocks; ++k) {
    const int i = kLanes * k;
    const S16 dr = absolute(load<S16>(net.red + i) - vr);
    const S16 dg = absolute(load<S16>(net.green + i) - vg);
    const S16 db = absolute(load<S16>(net.blue + i) - vb);
    const U16 dist = reinterpret_cast<U16>(dr + dg + db);
    const U16 f = load<U16>(net.freq + i);
    const U16 biased = dist + (f >> 2);
    store(net.freq + i, f - (average(f, 508 - U16{}) >> 9));
    const U16 index = lanes + static_cast<unsigned short>(i);
    if constexpr (kLaneMinimums) {
      // Both distances fit signed 16 bits (at most 12240 and 28496, above). A later block
      // replaces a lane's neuron only when strictly nearer, so the lane keeps the lowest number.
      const S16 d = reinterpret_cast<S16>(dist), e = reinterpret_cast<S16>(biased);
      const U16 nearer = reinterpret_cast<U16>(d < lane_dist), nearer_biased = reinterpret_cast<U16>(e < lane_biased);
      lane_dist = smaller(lane_dist, d);
      lane_biased = smaller(lane_biased, e);
      lane_index = select(nearer, index, lane_index);
      lane_biased_index = select(nearer_biased, index, lane_biased_index);
    } else {
      best = smaller(best, smaller(interleave_lo(index, dist), interleave_hi(index, dist)));
      best_biased = smaller(best_biased, smaller(interleave_lo(index, biased), interleave_hi(index, biased)));
    }
  }
  if constexpr (kLaneMinimums) {
    const U16 d = reinterpret_cast<U16>(lane_dist), e = reinterpret_cast<U16>(lane_biased);
    best = smaller(interleave_lo(lane_index, d), interleave_hi(lane_index, d));
    best_biased = smaller(interleave_lo(lane_biased_index, e), interleave_hi(lane_biased_index, e));
  }
  const int winner = lowest(best) & 0xFFFF;
  const int chosen = lowest(best_biased) & 0xFFFF;
  unsigned short* const won = net.freq + (winner & ~(kLanes - 1));
  store(won, load<U16>(won) + load<U16>(kBetaInLane.lanes + kLanes - (winner & (kLanes - 1))));
  return chosen;
}

// Moves neuron `j` and its neighbours within the radius towards the sample, in whole aligned
// vectors of neurons: neuron n moves by w / 2^18 of its distance to the sample, w being the weight
// at kWeightCentre + n − j (0 leaves it as it is; the winner's own weight alpha × 256 gives the
// published alpha / 1024, the same quotient). The quotient, which truncates towards zero, is that
// of the distance's magnitude m (at most 4080) with its sign put back, and with w = high × 2^16 +
// low, m × w / 2^18 = (m × high + (m × low) / 2^16 + a fraction below 1) / 4, so its whole part
// is (m × high + the high half of m × low) >> 2: two 16-bit multiplies, no sum above 20400. The
// neurons are written back as whole vectors, each part of a cache line that the next contest loads
// (measured faster than patching the moved neurons one by one, which makes those loads wait for
// the stores to reach the cache).
__attribute__((always_inline)) inline void move_towards(const LearningNetwork& net, int j, int r,
                                                        int g, int b) {
  static_assert(kLanes <= kPadBelow && kLanes <= kPadAbove + 1, "the room around the network holds a vector");
  const int reach = net.rad > 1 ? net.rad : 1;  // neurons j − reach + 1 .. j + reach − 1 move
  const int first = (j - reach + 1) & ~(kLanes - 1);
  // As many vectors as the span may cover wherever it starts: the count changes only with the
  // radius, so the loop's branch is one the processor predicts (a count from the span's own ends
  // changes from sample to sample). The room around the network and the step table hold them.
  const int blocks = (kLanes + 2 * reach - 3) / kLanes + 1;
  short* const components[3] = {net.red, net.green, net.blue};
  const S16 targets[3] = {static_cast<short>(r) - S16{}, static_cast<short>(g) - S16{},
                          static_cast<short>(b) - S16{}};
  for (int k = 0; k < blocks; ++k) {
    const int base = first + kLanes * k;
    const int at = kWeightCentre + (base - j);
    const U16 low = load<U16>(net.weight_low + at);
    const U16 high = load<U16>(net.weight_high + at);
    for (int c = 0; c < 3; ++c) {
      short* const block = components[c] + base;
      const S16 x = load<S16>(block);
      const S16 d = x - targets[c];
      const U16 m = reinterpret_cast<U16>(absolute(d));
      const U16 q = (multiply_high(m, low) + m * high) >> 2;
      store(block, x - signed_like(reinterpret_cast<S16>(q), d));
    }
  }
}

// A cursor of the walk in the loop: the byte offset of its sample, and for a frame read in place
// its column. A step moves the offset by what the step's rows and columns amount to in memory
// (rows are stored bottom-up, so a row further down the picture is a row back); when the column
// passes the row's end it is one row further and one row's width back. The column passes the end
// in a share of the steps in no order a processor predicts: arithmetic instead of a branch. Past
// the picture's last row (a negative offset, for a frame) the walk starts over at the top.
struct FrameStepper {
  const std::uint8_t* base;
  std::ptrdiff_t step_bytes, wrap_bytes, frame_bytes;
  std::size_t width, step_cols;
  const std::uint8_t* at(std::ptrdiff_t offset) const { return base + offset; }
  void step(std::ptrdiff_t& offset, std::size_t& col) const {
    col += step_cols;
    offset += step_bytes;
    const std::size_t past = std::size_t{0} - static_cast<std::size_t>(col >= width);  // all ones when past
    col -= width & past;
    offset -= wrap_bytes & static_cast<std::ptrdiff_t>(past);
    if (offset < 0) offset += frame_bytes;
  }
};
struct PictureStepper {
  const std::uint8_t* base;
  std::ptrdiff_t step_bytes, length;
  const std::uint8_t* at(std::ptrdiff_t offset) const { return base + offset; }
  void step(std::ptrdiff_t& offset, std::size_t&) const {
    offset += step_bytes;
    if (offset >= length) offset -= length;
  }
};

// The cursor `count` samples further on.
inline SampleCursor cursor_after(const SampleWalk& walk, const SampleCursor& c, std::size_t count) {
  SampleCursor next;
  next.pix = (c.pix + count % walk.length * walk.step) % walk.length;
  next.row = next.pix / 3 / walk.width;
  next.col = next.pix / 3 % walk.width;
  return next;
}

// For each of the next `count` samples: the contest, then the winner and its neighbours move.
template <class Stepper>
void learn_samples(const LearningNetwork& net, const Stepper& walk, std::ptrdiff_t at, std::size_t at_col,
                   std::ptrdiff_t ahead, std::size_t ahead_col, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    __builtin_prefetch(walk.at(ahead));
    walk.step(ahead, ahead_col);
    const std::uint8_t* sample = walk.at(at);
    walk.step(at, at_col);
    const int r = sample[0] << kNetBiasShift;
    const int g = sample[1] << kNetBiasShift;
    const int b = sample[2] << kNetBiasShift;
    move_towards(net, contest(net, r, g, b), r, g, b);
  }
}

void learn(const LearningNetwork& shared_net, SampleWalk& walk, std::size_t count) {
  // A copy of the network's pointers, which the stores into the network cannot reach, so that
  // they stay in registers.
  const LearningNetwork net = shared_net;
  if (walk.frame) {
    const auto row_bytes = static_cast<std::ptrdiff_t>(4 * walk.width);
    const FrameStepper stepper{reinterpret_cast<const std::uint8_t*>(walk.frame),
                               4 * static_cast<std::ptrdiff_t>(walk.step_cols) -
                                   row_bytes * static_cast<std::ptrdiff_t>(walk.step_rows),
                               2 * row_bytes, row_bytes * static_cast<std::ptrdiff_t>(walk.height), walk.width,
                               walk.step_cols};
    auto offset = [&](const SampleCursor& c) {
      return static_cast<std::ptrdiff_t>(4 * ((walk.height - 1 - c.row) * walk.width + c.col));
    };
    learn_samples(net, stepper, offset(walk.at), walk.at.col, offset(walk.ahead), walk.ahead.col, count);
  } else {
    const PictureStepper stepper{walk.picture, static_cast<std::ptrdiff_t>(walk.step),
                                 static_cast<std::ptrdiff_t>(walk.length)};
    learn_samples(net, stepper, static_cast<std::ptrdiff_t>(walk.at.pix), 0,
                  static_cast<std::ptrdiff_t>(walk.ahead.pix), 0, count);
  }
  walk.at = cursor_after(walk, walk.at, count);
  walk.ahead = cursor_after(walk, walk.ahead, count);
}

// The nearest neuron over all of them at once, giving what the green-index search gives. That
// search visits neurons in the order start, start - 1, start + 1, start - 2, ... and keeps the first
// one at the smallest distance; its stopping rules only skip neurons that cannot be strictly
// nearer. So its answer is the neuron with the smallest (distance, visiting rank), with rank 2t for
// neuron start + t and 2t + 1 for start - 1 - t. Distance (at most 765) and rank (at most 255) are
// computed in 16-bit lanes and searched as one 32-bit key, distance << 16 | rank.
//
// The neurons are sorted by green, so those of a block are at least the green distance to its
// nearer end away. The search takes the block of the start and the two beside it, then further
// blocks outwards only while their nearer end is no further in green than the nearest distance
// found there: the blocks it leaves out hold no neuron as near (which ties included).
int nearest(const SortedNetwork& net, int r, int g, int b) {
  const int start = net.net_index[g];
  const S16 vr = static_cast<short>(r) - S16{};
  const S16 vg = static_cast<short>(g) - S16{};
  const S16 vb = static_cast<short>(b) - S16{};
  const S16 lanes = iota<S16>();
  auto keys = [&](int i) {
    const S16 dr = absolute(load<S16>(net.red + i) - vr);
    const S16 dg = absolute(load<S16>(net.green + i) - vg);
    const S16 db = absolute(load<S16>(net.blue + i) - vb);
    const U16 dist = reinterpret_cast<U16>(dr + dg + db);
    const S16 above = lanes + static_cast<short>(i - start);  // t for neuron start + t
    const S16 twice = above + above;
    const U16 rank = reinterpret_cast<U16>(above >= 0 ? twice : ~twice);  // 2t + 1 for start - 1 - t
    return smaller(interleave_lo(rank, dist), interleave_hi(rank, dist));
  };
  const int home = start / kLanes;
  const int low = home > 0 ? home - 1 : 0;
  const int high = home + 1 < kBlocks ? home + 1 : kBlocks - 1;
  I32 best = 0x7FFFFFFF - I32{};
  for (int k = low; k <= high; ++k) best = smaller(best, keys(kLanes * k));
  const int found = lowest(best) >> 16;  // the distance of the nearest neuron of those blocks
  for (int k = high + 1; k < kBlocks && net.green[kLanes * k] - g <= found; ++k)
    best = smaller(best, keys(kLanes * k));
  for (int k = low - 1; k >= 0 && g - net.green[kLanes * k + kLanes - 1] <= found; --k)
    best = smaller(best, keys(kLanes * k));
  const int rank = lowest(best) & 0xFFFF;
  const int position = (rank & 1) == 0 ? start + rank / 2 : start - 1 - rank / 2;
  return net.network[position][3];
}
