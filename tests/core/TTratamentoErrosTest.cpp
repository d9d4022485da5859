/*
 * Checks TTratamentoErros on its own. Custom messages go to standard boxes whose icon depends on
 * the error kind and whose window title is empty. ConfirmarAcao asks a yes/no question and logs
 * the answer. The fixture gives each test a temporary data root, a clock fixed at 31/07/2025
 * 09:00:00, fresh message settings and a presenter whose recorded calls and queued answers the
 * tests read.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "core/TArquivoMensagens.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TTratamentoErros.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"

namespace {

// Splits on every LF, since no entry logged in these tests holds a CR LF.
QStringList linhasDoLog()
{
    QFile arquivo(TArquivoMensagens::Caminho());
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class TratamentoErrosTest : public ::testing::Test
{
protected:
    TempDataRoot raiz;
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(9, 0, 0))};
    TEstadoMensagensLog estado;
    RecordingPresenter tela;
};

TEST_F(TratamentoErrosTest, MessagesUseStandardBoxesByKindAndLogWithTheirWords)
{
    // A given context prefixes the log line as "context: ". teCritico shows an error box but logs
    // CRÍTICO.
    TTratamentoErros::TratarErroPersonalizado(QStringLiteral("a"), QStringLiteral("Sessão"),
                                              TTipoErro::teInfo);
    TTratamentoErros::TratarErroPersonalizado(QStringLiteral("b"), QString(), TTipoErro::teAviso);
    TTratamentoErros::TratarErroPersonalizado(QStringLiteral("c"), QString(), TTipoErro::teErro);
    TTratamentoErros::TratarErroPersonalizado(QStringLiteral("d"), QString(), TTipoErro::teCritico);

    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 4);
    const char* tipos[] = {"information", "warning", "error", "error"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i].operation, RecordingPresenter::Operation::StandardBox);
        EXPECT_EQ(m[i].iconKind, QString::fromLatin1(tipos[i]));
        EXPECT_EQ(m[i].buttons, QStringLiteral("OK"));
        EXPECT_TRUE(m[i].windowTitle.isEmpty());
    }
    EXPECT_EQ(m[0].text, QStringLiteral("a"));
    EXPECT_EQ(linhasDoLog(), QStringList({QStringLiteral("[31/07/2025 09:00:00] [INFO] Sessão: a"),
                                          QStringLiteral("[31/07/2025 09:00:00] [AVISO] b"),
                                          QStringLiteral("[31/07/2025 09:00:00] [ERRO] c"),
                                          QStringLiteral("[31/07/2025 09:00:00] [CRÍTICO] d")}));
}

TEST_F(TratamentoErrosTest, ConfirmarAcaoAsksYesNoWithoutTitleAndLogsTheAnswer)
{
    tela.answer(true);
    // The second argument does not become the box's window title, which stays empty.
    EXPECT_TRUE(TTratamentoErros::ConfirmarAcao(QStringLiteral("Encerrar?"), QStringLiteral("Sair")));
    tela.answer(false);
    EXPECT_FALSE(TTratamentoErros::ConfirmarAcao(QStringLiteral("Apagar?")));
    // The presenter failure is absorbed. The call returns false, records no message and logs an
    // ERRO line naming the question.
    tela.failNext(QStringLiteral("sem tela"));
    EXPECT_FALSE(TTratamentoErros::ConfirmarAcao(QStringLiteral("Gravar?")));

    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("confirmation"));
    EXPECT_EQ(m[0].buttons, QStringLiteral("YESNO"));
    EXPECT_TRUE(m[0].windowTitle.isEmpty());
    EXPECT_EQ(m[0].text, QStringLiteral("Encerrar?"));
    EXPECT_EQ(linhasDoLog(),
              QStringList(
                  {QStringLiteral("[31/07/2025 09:00:00] [INFO] Confirmação solicitada: Encerrar? - Resposta: True"),
                   QStringLiteral("[31/07/2025 09:00:00] [INFO] Confirmação solicitada: Apagar? - Resposta: False"),
                   QStringLiteral("[31/07/2025 09:00:00] [ERRO] Erro ao mostrar confirmação: Gravar?")}));
}

} // namespace
