/*
 * Turns a configured command and an optional topic into a started program. helpArguments splits
 * the command and appends the topic as an argument of its own, commandLineFromArguments quotes the
 * vector back into one line, and startHelp runs that line only if it splits into the same vector
 * again. An empty vector is the sign of refusal throughout.
 */
#include "utils/windows/HelpCommand.h"

#include "platform/win/Process.h"

namespace qx::utils {
namespace {

bool acceptableTopic(const QString& topic) {
  if (topic.startsWith(QLatin1Char('-'))) return false;
  for (const QChar c : topic)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

// One argument quoted so that the C run time's rules give it back unchanged.
QString quoteArgument(const QString& argument) {
  if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('\t')) &&
      !argument.contains(QLatin1Char('"')))
    return argument;
  QString quoted = QStringLiteral("\"");
  // Backslashes are counted and held back until the next character shows their meaning. Before a
  // quote they are doubled and one more is added, so a"b becomes "a\"b"; before other characters
  // they stay as they are.
  int backslashes = 0;
  for (const QChar c : argument) {
    if (c == QLatin1Char('\\')) {
      ++backslashes;
      continue;
    }
    if (c == QLatin1Char('"')) {
      quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
    } else {
      quoted += QString(backslashes, QLatin1Char('\\'));
    }
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled or they would escape it.
  quoted += QString(backslashes * 2, QLatin1Char('\\'));
  quoted += QLatin1Char('"');
  return quoted;
}

}  // namespace

QString HelpTopicMap(const QString& topic) {
  // The comparison is exact, including case and slash direction, which is why one topic is listed
  // with both slashes.
  static const QStringList retired = {
      QStringLiteral("DataUtility/Working_with_Models.htm"),
      QStringLiteral("DataUtility\\Working_with_Models.htm"),
      QStringLiteral("RepositoryAdmin_Oracle/Overview.htm"),
      QStringLiteral("OOMethod/XSD_Overview.htm"),
  };
  return retired.contains(topic) ? QString() : topic;
}

QString commandLineFromArguments(const QStringList& arguments) {
  QStringList parts;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    // The program name knows no escapes: quotes only group.
    if (i == 0)
      parts << (arguments[0].contains(QLatin1Char(' ')) || arguments[0].contains(QLatin1Char('\t'))
                    ? QLatin1Char('"') + arguments[0] + QLatin1Char('"')
                    : arguments[0]);
    else
      parts << quoteArgument(arguments[i]);
  }
  return parts.join(QLatin1Char(' '));
}

QStringList helpArguments(const QString& command, const QString& topic) {
  QStringList arguments = qx::win::CommandLineToArgv(command.trimmed());
  // A program name containing a quote is refused because the quoting of the first argument has no
  // way to escape it.
  if (arguments.isEmpty() || arguments.first().isEmpty() || arguments.first().contains(QLatin1Char('"'))) return {};
  if (!topic.isEmpty()) {
    if (!acceptableTopic(topic)) return {};
    arguments << topic;
  }
  return arguments;
}

bool startHelp(const QString& command, const QString& topic) {
  const QStringList arguments = helpArguments(command, topic);
  if (arguments.isEmpty()) return false;
  const QString line = commandLineFromArguments(arguments);
  // The line must split back into exactly the arguments meant.
  if (qx::win::CommandLineToArgv(line) != arguments) return false;
  return qx::win::startCommandLine(line);
}

}  // namespace qx::utils
