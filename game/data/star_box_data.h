#pragma once
// The star boxes as the server last sent them. Built from one server answer each time and never
// written to disk; the meta system that asks for it fills it.

namespace game {

class StarBoxData {};

}  // namespace game
