/*
 * Gives channels a default step_back that is a fatal error naming them.
 */
#include "text_channel.h"

namespace recio {

void TextChannel::step_back() { fatal(Error::backspace_console, Op::backspace, name()); }

}  // namespace recio
