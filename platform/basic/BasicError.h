#pragma once
#include <QString>
#include <exception>
#include <string>

namespace basic {

// Basic error numbers the tool's behaviour depends on.
enum ErrNum : long {
  ErrInvalidCall = 5,        // invalid procedure call or argument
  ErrOverflow = 6,
  ErrTypeMismatch = 13,
  ErrInvalidNull = 94,
  ErrUserDefined = 360,
  ErrItemNotFound = 3265,    // item not found in the collection (ADO field name)
};

// A run-time error: number and description, as the Basic runtime raises them.
class BasicError : public std::exception {
public:
  BasicError(long number, QString description, QString source = {})
      : Number(number), Description(std::move(description)), Source(std::move(source)),
        what_(Description.toStdString()) {}
  const char* what() const noexcept override { return what_.c_str(); }

  long Number;
  QString Description;
  QString Source;

private:
  std::string what_;
};

}  // namespace basic
