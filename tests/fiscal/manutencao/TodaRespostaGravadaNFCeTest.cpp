// Every answer the authority gives to the NFC-e lists' "Inutilizar" reaches its record, and the
// list never asks for what it cannot record: numbers the counter left behind, voided as a range
// (102) whose record died before its commit, then voided again: the authority's 563 for that range
// records it, and a number of it asked alone (256) is recorded, nothing written twice; a range
// reaching past it (256) records nothing and tells the user to void one by one. An NF-e number
// (model 55) is refused before anything is sent: the NF-e list voids it under its own numbering.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TRegistroInutilizacaoNFCe.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"

namespace {

using A = TAutoridadeSimulada;

class TodaRespostaGravadaNFCe : public BalcaoNFCeTeste
{
protected:
    // "Inutilizar" of the office's list: the text it raised or showed last.
    QString inutilizar(TOperacoesNFCe& lista, int inicial, int final, const char* modelo = "65")
    {
        TestSessoes::tela.clear();
        try {
            (void)lista.Inutilizar({Clock::today().toString(QStringLiteral("yy")), QString::fromLatin1(modelo),
                                    QStringLiteral("1"), QString::number(inicial), QString::number(final),
                                    QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")});
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        const QStringList m = mostradas();
        return m.isEmpty() ? QString() : m.last();
    }
    int voidingsNaAutoridade() const
    {
        int n = 0;
        for (const auto& r : autoridade->registros())
            n += r.mudanca == A::TMudanca::Inutilizada ? 1 : 0;
        return n;
    }
    int registrados(int de, int ate)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND MODELO = '65' AND "
                                           "TRIM(SERIE) = '1' AND NUMERO_NOTAFISCAL BETWEEN :A AND :B AND "
                                           "NFE_SITUACAOCODIGO = 'I'"),
                            {{"A", de}, {"B", ate}});
    }
    int deNFe()
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND TRIM(MODELO) = '55'"));
    }
};

TEST_F(TodaRespostaGravadaNFCe, FaixaInutilizadaMortaDepoisDo102Registrada)
{
    prepararBalcao();
    modulo().SetCertificados();
    const int primeiro = deixarNumeroNoBalcao();
    const int ultimo = deixarNumeroNoBalcao();
    ASSERT_EQ(ultimo, primeiro + 1);
    const int alem = deixarNumeroNoBalcao();
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);

    // The authority voids the range; the record dies before its commit.
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == QLatin1String(TRegistroInutilizacaoNFCe::PassoNumero))
            throw std::runtime_error("queda simulada");
    });
    const QString primeira = inutilizar(escritorio, primeiro, ultimo);
    Checkpoint::setHandler({});
    EXPECT_TRUE(primeira.contains(QStringLiteral("A SEFAZ inutilizou"))) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(QStringLiteral("com a mesma faixa outra vez"))) << primeira.toStdString();
    ASSERT_EQ(registrados(primeiro, ultimo), 0);

    // The key the message names: the same range, answered 563, recorded.
    const QString segunda = inutilizar(escritorio, primeiro, ultimo);
    EXPECT_TRUE(segunda.contains(QStringLiteral("já estavam inutilizados (563 - "))) << segunda.toStdString();
    EXPECT_FALSE(segunda.contains(QStringLiteral("não foi salvo"))) << segunda.toStdString();
    EXPECT_EQ(registrados(primeiro, ultimo), 2);
    // A number of it alone: 256, recorded already, nothing written twice.
    const QString um = inutilizar(escritorio, ultimo, ultimo);
    EXPECT_TRUE(um.contains(QStringLiteral("já estava inutilizado"))) << um.toStdString();
    EXPECT_EQ(registrados(primeiro, ultimo), 2);
    // Reaching past it: 256 for the range, which number is not said: nothing recorded, told so.
    const QString passa = inutilizar(escritorio, ultimo, alem);
    EXPECT_TRUE(passa.contains(QStringLiteral("Código: 256"))) << passa.toStdString();
    EXPECT_TRUE(passa.contains(QStringLiteral("um a um"))) << passa.toStdString();
    EXPECT_EQ(registrados(alem, alem), 0);
    EXPECT_EQ(inutilizar(escritorio, alem, alem), QStringLiteral("Inutilizado com sucesso!"));
    EXPECT_EQ(registrados(primeiro, alem), 3);
    EXPECT_EQ(voidingsNaAutoridade(), 2);
    // Each voiding's protocol kept with its numbers: the range's, as its 563 answered it again.
    QStringList protocolos;
    for (const auto& r : autoridade->registros())
        if (r.mudanca == A::TMudanca::Inutilizada)
            protocolos << r.nProt;
    ASSERT_EQ(protocolos.size(), 2);
    const QString protocolo = protocolos.last();
    ASSERT_FALSE(protocolo.isEmpty());
    const auto protocoloDe = [this](int numero) {
        return valor(QStringLiteral("SELECT COALESCE(NFE_PROTOCOLO_INUTILIZACAO, '-') FROM VENDAS WHERE EMPRESA = 1 AND "
                                    "MODELO = '65' AND TRIM(SERIE) = '1' AND NUMERO_NOTAFISCAL = :N AND "
                                    "NFE_SITUACAOCODIGO = 'I'"),
                     {{"N", numero}})
            .trimmed();
    };
    EXPECT_EQ(protocoloDe(alem), protocolo);
    EXPECT_EQ(protocoloDe(primeiro), protocolos.first());
    EXPECT_EQ(protocoloDe(ultimo), protocolos.first());
}

TEST_F(TodaRespostaGravadaNFCe, NumeroDeNFeRecusadoAntesDoPedido)
{
    prepararBalcao();
    modulo().SetCertificados();
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    const int antes = deNFe();
    const QString texto = inutilizar(escritorio, 5, 6, "55");
    EXPECT_TRUE(texto.contains(QStringLiteral("apenas números de NFC-e"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\"Inutilizar\""))) << texto.toStdString();
    EXPECT_EQ(voidingsNaAutoridade(), 0);
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NfeInutilizacao")), 0);
    EXPECT_EQ(deNFe(), antes);
}

} // namespace
