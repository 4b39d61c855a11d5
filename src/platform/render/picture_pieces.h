#pragma once
// Pictures made one piece at a time, for load frames with a pixel budget: a picture made from
// others (SpriteSource::parts, a stage's set from its sky and mountains, rage's from the set) is
// made after its parts, each part painted once however many of the pictures are made from it,
// and each piece (a painted part or a join) is one step, or several where the source makes it in
// steps (SpriteSource::inSteps: a large painter's layers, bands of rows). The pixels are those
// of draw(name).
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/paint/sprite_source.h"

namespace sky {

class PicturePieces {
 public:
  explicit PicturePieces(art::SpriteSource source) : source_(std::move(source)) {}

  /// Asks for a picture, made after those asked for before it.
  void add(std::string name);
  /// A picture made elsewhere (drawn ahead): kept if one asked for is made from it, so it is not
  /// made again.
  void offer(const std::string& name, const art::Image& picture);
  bool empty() const { return wanted_.empty(); }
  bool wants(const std::string& name) const;
  /// Pixels the next step makes (the size of its piece, also for one step of several; at least 1).
  long nextArea() const;
  /// Makes the next piece; when that finished a picture asked for, its name and pixels.
  std::optional<std::pair<std::string, art::Image>> step();

 private:
  std::vector<std::string> partsOf(const std::string& name) const;
  /// The first piece `name` still needs (depth first), or itself.
  std::string nextPieceOf(const std::string& name) const;
  /// The piece, or nothing yet when this was one of its steps.
  std::optional<art::Image> make(const std::string& piece);
  /// A picture still asked for is `name` or made from it.
  bool neededLater(const std::string& name) const;
  bool madeFrom(const std::string& picture, const std::string& part) const;

  art::SpriteSource source_;
  std::deque<std::string> wanted_;
  std::unordered_map<std::string, art::Image> made_;  ///< parts kept for pictures still to make
  /// The piece being made in steps, and its next step.
  std::string making_;
  art::PictureSteps makingSteps_;
};

}  // namespace sky
