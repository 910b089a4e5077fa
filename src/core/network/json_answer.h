#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <stdexcept>

namespace virav {

// An answer body that is not what a JSON peer must send.
class JsonAnswerError : public std::runtime_error {
public:
    enum class Kind { NotUtf8, NotJson };

    explicit JsonAnswerError(Kind kind)
        : std::runtime_error(kind == Kind::NotUtf8 ? "not UTF-8" : "not JSON"),
          kind_(kind)
    {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

bool isUtf8(QByteArrayView bytes);

// A JSON answer as the office's devices and servers give it, read strictly: the body must be UTF-8
// and one JSON text, integers kept apart from reals. An empty body means an empty object, and a
// value that is no object is kept under "raw". Json is nlohmann::json or nlohmann::ordered_json
// (where the order of members carries meaning). Throws JsonAnswerError.
template <class Json>
Json parseJsonAnswer(const QByteArray& body);

}  // namespace virav
