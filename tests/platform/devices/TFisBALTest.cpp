// The serial scale over linked pseudo-terminals, a simulated scale on the far end.

#include <gtest/gtest.h>

#include "platform/devices/TFisBAL.h"
#include "platform/money/Errors.h"
#include "tests/support/PtyPair.h"
#include "tests/support/QtPrinters.h"

namespace {

using Passo = ScaleSimulator::Step;

// One scripted scale exchange: the steps the simulator plays, the value LePeso must return, and
// the fewest requests the reader must have sent.
struct CasoBalanca
{
    const char* nome;
    QList<Passo> roteiro;
    const char* esperado;  // kilograms or code, as Currency's XML text
    // Checked with EXPECT_GE, so a reader that retries more often still passes; a value of 3
    // requires at least two retries.
    int pedidosMinimos;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const CasoBalanca& c, std::ostream* os)
{
    *os << c.nome;
}

class LeituraBalanca : public testing::TestWithParam<CasoBalanca>
{
};

TEST_P(LeituraBalanca, AnswerGivesWeightOrCode)
{
    const CasoBalanca& c = GetParam();
    PtyPair par;
    ScaleSimulator balanca(par.farEnd(), c.roteiro);
    TFisBAL bal;
    bal.Modelo = TFisBALModelo::balEnqStx;
    bal.Porta = par.nearEnd();
    bal.TimeOut = 300;
    int esperas = 0;
    // Counts the callbacks so the test can tell that waiting between requests handed control back.
    bal.AoAguardar = [&esperas] { ++esperas; };
    bal.Ativar();
    // In the table, five weight digits are thousandths of a kilogram: "01250" reads 1.25 and
    // "02005" reads 2.005. The negative values are codes, e.g. -1 when the scale never settles.
    const Currency peso = bal.LePeso(1200);
    bal.Desativar();
    EXPECT_EQ(peso, *Currency::fromXml(QString::fromLatin1(c.esperado))) << peso.toXml(3).toStdString();
    // The last read is kept even when it is a code.
    EXPECT_EQ(bal.UltimoPesoLido(), peso);
    EXPECT_GE(balanca.requests(), c.pedidosMinimos);
    // Between two requests the screen had its turn.
    if (balanca.requests() > 1) {
        EXPECT_GT(esperas, 0);
    }
}

// Each row becomes a test named after nome, e.g.
// Roteiros/LeituraBalanca.AnswerGivesWeightOrCode/Peso.
INSTANTIATE_TEST_SUITE_P(
    Roteiros, LeituraBalanca,
    testing::Values(CasoBalanca{"Peso", {Passo::weight("01250")}, "1.25", 1},
                    CasoBalanca{"InstavelDepoisPeso", {Passo::fill('I'), Passo::fill('I'), Passo::weight("00800")}, "0.8", 3},
                    CasoBalanca{"InstavelAteOFim", {Passo::fill('I')}, "-1", 3},
                    CasoBalanca{"Negativo", {Passo::fill('N')}, "-2", 1},
                    CasoBalanca{"Sobrecarga", {Passo::fill('S')}, "-10", 1},
                    CasoBalanca{"Ilegivel", {Passo{Passo::Kind::Frame, "12A45"}}, "-9", 1},
                    CasoBalanca{"QuadroCurto", {Passo{Passo::Kind::Frame, "125"}}, "-9", 1},
                    CasoBalanca{"Silencio", {Passo::silence()}, "0", 2},
                    CasoBalanca{"ZeroDepoisPeso", {Passo::weight("00000"), Passo::weight("00000"), Passo::weight("02005")}, "2.005", 3},
                    CasoBalanca{"SoZero", {Passo::weight("00000")}, "0", 3}),
    [](const testing::TestParamInfo<CasoBalanca>& i) { return std::string(i.param.nome); });

TEST(Balanca, SpeedOfTheSettingsOrOfThePortTextIsSetOnTheLine)
{
    PtyPair par;
    // Without a suffix the line is set to 4800; ":9600" after the port path sets 9600. Both
    // activations reuse one pseudo-terminal pair.
    for (const auto& [sufixo, velocidade] : {std::pair{QString(), 4800}, std::pair{QStringLiteral(":9600"), 9600}}) {
        TFisBAL bal;
        bal.Modelo = TFisBALModelo::balEnqStx;
        bal.Porta = par.nearEnd() + sufixo;
        bal.Ativar();
        EXPECT_EQ(PtyPair::lineSpeed(par.nearEnd()), velocidade);
        bal.Desativar();
    }
}

// With no model set, Ativar succeeds and reads zero without touching the port. Once a model is
// set, the same absent port makes Ativar throw.
TEST(Balanca, NoScaleOpensNothingAndReadsZero)
{
    TFisBAL bal;
    bal.Porta = QStringLiteral("/dev/ttyS97");
    bal.Ativar();
    EXPECT_TRUE(bal.Ativo());
    EXPECT_EQ(bal.LePeso(10000), Currency());
    bal.Modelo = TFisBALModelo::balEnqStx;
    bal.Desativar();
    EXPECT_THROW(bal.Ativar(), std::exception);
}

TEST(Balanca, ModelNames)
{
    EXPECT_EQ(StrToModeloBalanca(QStringLiteral("balNenhum")), TFisBALModelo::balNenhum);
    // Surrounding spaces and letter case do not matter.
    EXPECT_EQ(StrToModeloBalanca(QStringLiteral(" BALENQSTX ")), TFisBALModelo::balEnqStx);
    try {
        (void)StrToModeloBalanca(QStringLiteral("balFilizola"));
        FAIL() << "no error";
    } catch (const InvalidArgumentError& e) {
        // An unknown name throws InvalidArgumentError, and its message quotes the name.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Modelo de balança desconhecido: balFilizola"));
    }
}

} // namespace
