/*
 * Tests TFrmAvisoSistemaLogica, the rules behind the warning window, without building a widget. It
 * checks the default texts used for blank input, the button set and captions chosen from sTipo,
 * the button each key maps to, and the text and accent colours chosen from sCaminhoIcone. The two
 * parameterised suites list each case as one table row.
 */
#include <gtest/gtest.h>

#include "platform/ui/TFrmAvisoSistemaLogica.h"

namespace {

using TBotao = TFrmAvisoSistemaLogica::TBotao;

TEST(TFrmAvisoSistemaLogica, EmptyTextsAfterTrimmingGetTheirDefaults)
{
    TFrmAvisoSistemaLogica l;
    // Spaces only, or a bare CR LF, count as empty after trimming, so all three getters fall back
    // to their defaults.
    l.sTituloJanela = QStringLiteral("   ");
    l.sMSG = QStringLiteral("\r\n");
    EXPECT_EQ(l.TituloJanela(), QStringLiteral("Zavo - CONFIRMAÇÃO"));
    EXPECT_EQ(l.TituloMensagem(), QStringLiteral("Título da Pergunta"));
    EXPECT_EQ(l.Texto(), QStringLiteral("Digite aqui o texto da pergunta ou a pergunta detalhada"));

    // Non-blank values come back untrimmed: the spaces around " Aviso " are kept.
    l.sTituloJanela = QStringLiteral(" Aviso ");
    l.sTituloMensagem = QStringLiteral("Atenção");
    // A line break inside the message is kept exactly as given.
    l.sMSG = QStringLiteral("Maria, \r\nTexto");
    EXPECT_EQ(l.TituloJanela(), QStringLiteral(" Aviso "));
    EXPECT_EQ(l.TituloMensagem(), QStringLiteral("Atenção"));
    EXPECT_EQ(l.Texto(), QStringLiteral("Maria, \r\nTexto"));
}

// One row: the type, whether only the confirm button is shown, the two expected captions, and the
// button that Esc maps to.
struct CasoBotoes
{
    const char* tipo;
    bool somenteOk;
    const char* confirmar;
    const char* cancelar;
    TBotao esc;
};

class BotoesDoAviso : public ::testing::TestWithParam<CasoBotoes>
{
};

TEST_P(BotoesDoAviso, ButtonSetCaptionsAndKeys)
{
    const CasoBotoes& c = GetParam();
    TFrmAvisoSistemaLogica l;
    l.sTipo = QString::fromUtf8(c.tipo);
    EXPECT_EQ(l.SomenteOk(), c.somenteOk);
    EXPECT_EQ(l.LegendaConfirmar(), QString::fromUtf8(c.confirmar));
    // The cancel caption only matters when there are two buttons.
    if (!c.somenteOk) {
        EXPECT_EQ(l.LegendaCancelar(), QString::fromUtf8(c.cancelar));
    }
    // Both Return and the keypad Enter always confirm, whatever the type.
    EXPECT_EQ(l.BotaoDaTecla(Qt::Key_Return), TBotao::Confirmar);
    EXPECT_EQ(l.BotaoDaTecla(Qt::Key_Enter), TBotao::Confirmar);
    EXPECT_EQ(l.BotaoDaTecla(Qt::Key_Escape), c.esc);
    // Keys with no rule, such as Space, map to no button.
    EXPECT_EQ(l.BotaoDaTecla(Qt::Key_Space), TBotao::Nenhum);
}

INSTANTIATE_TEST_SUITE_P(
    Conjuntos, BotoesDoAviso,
    ::testing::Values(
        CasoBotoes{"OK", true, "OK (ENTER)", "", TBotao::Confirmar},
        // The set ignores case, the Esc rule does not: "ok" hides cancel, yet Esc cancels.
        CasoBotoes{"ok", true, "OK (ENTER)", "", TBotao::Cancelar},
        CasoBotoes{"PERGUNTA", false, "Sim (ENTER)", "Não (ESC)", TBotao::Cancelar},
        CasoBotoes{"Confirmacao", false, "Sim (ENTER)", "Não (ESC)", TBotao::Cancelar},
        CasoBotoes{"", false, "Confirmar (ENTER)", "Cancelar (ESC)", TBotao::Cancelar},
        CasoBotoes{"SALVAR", false, "Confirmar (ENTER)", "Cancelar (ESC)", TBotao::Cancelar}));

struct CasoCores
{
    const char* icone;
    const char* texto;
    const char* destaque;
};

class CoresDoAviso : public ::testing::TestWithParam<CasoCores>
{
};

TEST_P(CoresDoAviso, TextAndAccentColourByIconKind)
{
    const CasoCores& c = GetParam();
    TFrmAvisoSistemaLogica l;
    l.sCaminhoIcone = QString::fromUtf8(c.icone);
    EXPECT_EQ(l.CorTexto().name(), QString::fromUtf8(c.texto));
    EXPECT_EQ(l.CorDestaque().name(), QString::fromUtf8(c.destaque));
}

// Lowercase "crítico" gets the same pair as ERRO, and "Atenção" the same as AVISO, so icon kinds
// are not matched only in uppercase. INFO, PERGUNTA and the empty kind all share the default blue
// pair.
INSTANTIATE_TEST_SUITE_P(
    Tabela, CoresDoAviso,
    ::testing::Values(CasoCores{"ERRO", "#aa0000", "#cc2020"},
                      CasoCores{"crítico", "#aa0000", "#cc2020"},
                      CasoCores{"AVISO", "#cc6600", "#ffaa00"},
                      CasoCores{"Atenção", "#cc6600", "#ffaa00"},
                      CasoCores{"SUCESSO", "#008800", "#00aa00"},
                      CasoCores{"excluir", "#880000", "#cc0000"},
                      CasoCores{"INFO", "#20407a", "#62a5f4"},
                      CasoCores{"PERGUNTA", "#20407a", "#62a5f4"},
                      CasoCores{"", "#20407a", "#62a5f4"}));

} // namespace
