#pragma once
// The daily sign-in calendar as the server last sent it. Built from one server answer each time and never
// written to disk; the meta system that asks for it fills it.

namespace game {

class SignInData {};

}  // namespace game
