// A voiding the authority registered is recorded here, even when its first record failed. A
// number the counter left behind (F5 took it, then F6 deleted the sale) is voided from the office's
// NFC-e list; the authority answers 102, and the record's transaction fails before its commit (a
// failure of the database at that instant: the step raises once). The user is told the authority
// voided it and it was not recorded. Pressed again, the authority answers that the range was
// voided already (563): the number must then be recorded as voided and leave the numbers waiting
// for a voiding, since the authority holds its voiding; it must never be left waiting for a voiding
// the authority refuses for good.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"

namespace {

using A = TAutoridadeSimulada;

class RegistroDaSefazInutilizacao : public BalcaoNFCeTeste
{
protected:
    TOperacoesNFCe::TPedidoInutilizacao pedido(int numero, int final = 0) const
    {
        return {Clock::today().toString(QStringLiteral("yy")), QStringLiteral("65"), QStringLiteral("1"),
                QString::number(numero), QString::number(final > 0 ? final : numero),
                QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")};
    }
    // "Inutilizar" of the office's list: what it raised, empty when nothing.
    QString inutilizar(TOperacoesNFCe& escritorio, int numero, int final = 0)
    {
        try {
            (void)escritorio.Inutilizar(pedido(numero, final));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    int voidingsNaAutoridade() const
    {
        int n = 0;
        for (const auto& r : autoridade->registros())
            n += r.mudanca == A::TMudanca::Inutilizada ? 1 : 0;
        return n;
    }
    // The number's rows recorded as voided, and whether it still waits for a voiding.
    int registrados(int numero)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND MODELO = '65' AND "
                                           "TRIM(SERIE) = '1' AND NUMERO_NOTAFISCAL = :N AND NFE_SITUACAOCODIGO = 'I'"),
                            {{"N", numero}});
    }
    int aguardandoInutilizacao(int numero)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = 1 AND "
                                           "NUMERO = :N AND INUTILIZADO = 'NAO'"),
                            {{"N", numero}});
    }
};

TEST_F(RegistroDaSefazInutilizacao, RegistroQueFalhouGravadoNaProximaVez)
{
    prepararBalcao();
    modulo().SetCertificados();
    const int deixado = deixarNumeroNoBalcao();
    ASSERT_EQ(aguardandoInutilizacao(deixado), 1);
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);

    // The authority voids it; the record fails before its commit.
    Checkpoint::setHandler([](const QString& passo) {
        if (passo != QLatin1String(TRegistroInutilizacaoNFCe::PassoNumero))
            return;
        Checkpoint::setHandler({});
        throw std::runtime_error("falha simulada do banco de dados");
    });
    QString primeira;
    try {
        (void)escritorio.Inutilizar(pedido(deixado));
    } catch (const std::exception& e) {
        primeira = QString::fromUtf8(e.what());
    }
    Checkpoint::setHandler({});
    ASSERT_EQ(voidingsNaAutoridade(), 1);
    EXPECT_TRUE(primeira.contains(QStringLiteral("A SEFAZ inutilizou"))) << primeira.toStdString();
    EXPECT_EQ(registrados(deixado), 0);

    // "Inutilizar" again, the same range.
    TestSessoes::tela.clear();
    QString segunda;
    try {
        (void)escritorio.Inutilizar(pedido(deixado));
    } catch (const std::exception& e) {
        segunda = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(voidingsNaAutoridade(), 1);
    EXPECT_EQ(registrados(deixado), 1) << segunda.toStdString();
    EXPECT_EQ(aguardandoInutilizacao(deixado), 0) << segunda.toStdString();
    EXPECT_TRUE(mostradas().join(u'\n').contains(QStringLiteral("já estava inutilizado")))
        << mostradas().join(u'\n').toStdString();
}

// Answered 256 for a range of two numbers, only one of which the authority voided before: the
// answer does not say which, so neither is recorded, and the user is told to void them one by one;
// the other number, voided alone, is voided by the authority and recorded.
TEST_F(RegistroDaSefazInutilizacao, FaixaJaInutilizadaEmParteNadaRegistra)
{
    prepararBalcao();
    modulo().SetCertificados();
    const int primeiro = deixarNumeroNoBalcao();
    const int segundo = deixarNumeroNoBalcao();
    ASSERT_EQ(segundo, primeiro + 1);
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    ASSERT_EQ(inutilizar(escritorio, primeiro), QString());
    ASSERT_EQ(registrados(primeiro), 1);

    const QString faixa = inutilizar(escritorio, primeiro, segundo);
    EXPECT_TRUE(faixa.contains(QStringLiteral("um a um"))) << faixa.toStdString();
    EXPECT_EQ(voidingsNaAutoridade(), 1);
    EXPECT_EQ(registrados(segundo), 0);
    EXPECT_EQ(aguardandoInutilizacao(segundo), 1);

    EXPECT_EQ(inutilizar(escritorio, segundo), QString());
    EXPECT_EQ(voidingsNaAutoridade(), 2);
    EXPECT_EQ(registrados(segundo), 1);
    EXPECT_EQ(aguardandoInutilizacao(segundo), 0);
}

} // namespace
