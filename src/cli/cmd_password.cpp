#include "base/credentials.h"
#include "cli/command.h"
#include "platform/terminal.h"

namespace gongsa::cli {

namespace {
// Stores the database password in the system credential store. It is read
// from standard input (one line, not echoed on a terminal) and never printed.
int runPassword(Context &ctx)
{
    if (ctx.args != QStringList{QStringLiteral("set")}) {
        ctx.err << "usage: gongsactl [--config FILE] password set   (reads the password from standard input)\n";
        return 2;
    }
    const Settings settings = ctx.settings();
    const QString key = credentialKey(settings);
    if (stdinIsTerminal()) {
        ctx.err << "비밀번호 (" << key << "): ";
        ctx.err.flush();
    }
    QString password;
    if (!readSecretLine(password) || password.isEmpty()) {
        ctx.err << "비밀번호가 입력되지 않았습니다. 표준 입력으로 한 줄을 주십시오.\n";
        return 2;
    }
    storePassword(settings, password);
    password.fill(u'\0');
    ctx.out << "비밀번호를 자격 증명 저장소에 저장했습니다: " << key << '\n';
    if (!settings.passwordFile().isEmpty())
        ctx.err << "참고: 설정 database/password_file 이 지정되어 있어, 연결할 때는 그 파일의 비밀번호를 씁니다.\n";
    return 0;
}

const Registration reg("password", "password set", &runPassword);
} // namespace

} // namespace gongsa::cli
