#pragma once
// A throwaway certificate and key for 127.0.0.1, made on the spot, for a local TLS server.

#include <string>

namespace nettest {

// Writes certPath and keyPath (PEM); false when OpenSSL refuses.
bool WriteSelfSignedCert(const std::string& certPath, const std::string& keyPath);

}  // namespace nettest
