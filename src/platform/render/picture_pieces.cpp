#include "platform/render/picture_pieces.h"

#include <algorithm>

namespace sky {

void PicturePieces::add(std::string name) {
  if (!wants(name)) wanted_.push_back(std::move(name));
}

void PicturePieces::offer(const std::string& name, const art::Image& picture) {
  // Not while it is being made in steps: that making goes on as it began.
  if (picture.empty() || made_.contains(name) || (makingSteps_ && making_ == name)) return;
  if (std::any_of(wanted_.begin(), wanted_.end(),
                  [&](const std::string& w) { return madeFrom(w, name); }))
    made_[name] = picture;
}

bool PicturePieces::wants(const std::string& name) const {
  return std::find(wanted_.begin(), wanted_.end(), name) != wanted_.end();
}

std::vector<std::string> PicturePieces::partsOf(const std::string& name) const {
  if (!source_.parts || !source_.join) return {};
  return source_.parts(name);
}

std::string PicturePieces::nextPieceOf(const std::string& name) const {
  if (made_.contains(name)) return name;
  for (const std::string& part : partsOf(name))
    if (!made_.contains(part)) return nextPieceOf(part);
  return name;
}

long PicturePieces::nextArea() const {
  if (wanted_.empty()) return 0;
  const std::string piece = nextPieceOf(wanted_.front());
  const auto info = source_.info ? source_.info(piece) : std::nullopt;
  return info ? std::max(1L, static_cast<long>(info->width) * info->height) : 1L;
}

std::optional<art::Image> PicturePieces::make(const std::string& piece) {
  if (auto it = made_.find(piece); it != made_.end()) return it->second;
  if (makingSteps_ && making_ == piece) {
    std::optional<art::Image> img = makingSteps_();
    if (img) makingSteps_ = nullptr;
    return img;
  }
  const std::vector<std::string> parts = partsOf(piece);
  const bool known = source_.info && source_.draw && source_.info(piece);
  if (parts.empty() && !known) return art::Image{};
  auto partsMade = [&] {
    std::vector<art::Image> in;
    for (const std::string& p : parts) in.push_back(made_.at(p));
    return in;
  };
  if (source_.inSteps) {
    if (art::PictureSteps steps = source_.inSteps(piece, partsMade())) {
      making_ = piece;
      makingSteps_ = std::move(steps);
      return make(piece);
    }
  }
  if (parts.empty()) return source_.draw(piece);
  return source_.join(piece, partsMade());
}

bool PicturePieces::madeFrom(const std::string& picture, const std::string& part) const {
  // Through the parts still to make: one made already holds what it was made from.
  for (const std::string& p : partsOf(picture))
    if (p == part || (!made_.contains(p) && madeFrom(p, part))) return true;
  return false;
}

bool PicturePieces::neededLater(const std::string& name) const {
  return std::any_of(wanted_.begin(), wanted_.end(),
                     [&](const std::string& w) { return w == name || madeFrom(w, name); });
}

std::optional<std::pair<std::string, art::Image>> PicturePieces::step() {
  if (wanted_.empty()) return std::nullopt;
  const std::string front = wanted_.front();
  const std::string piece = nextPieceOf(front);
  std::optional<art::Image> made = make(piece);
  if (!made) return std::nullopt;  // one step of a piece made in steps
  art::Image img = std::move(*made);
  if (piece != front) {
    made_[piece] = std::move(img);
    return std::nullopt;
  }
  wanted_.pop_front();
  // Parts kept only while a picture still asked for is made from them.
  std::erase_if(made_, [&](const auto& kv) { return !neededLater(kv.first); });
  if (neededLater(front)) made_[front] = img;
  return std::pair{front, std::move(img)};
}

}  // namespace sky
