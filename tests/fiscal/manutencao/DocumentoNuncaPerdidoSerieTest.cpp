// One series form: a series is the number 0-999, and "001" and "1" are one series wherever a row
// is read. The company's series is stored as shops had it before the settings kept one form; the
// counter sells under it and leaves a number behind (F5 left at the payment screen, then F6);
// the office voids that number typing the series either way: the authority voids series 1, the
// record and the reminder of the numbers left behind clear, and the number a sale carries is
// refused under either form.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "pos/venda/TNumerosAbandonados.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"

namespace {

class DocumentoNuncaPerdidoSerie : public BalcaoNFCeTeste
{
protected:
    TOperacoesNFCe::TPedidoInutilizacao pedido(const char* serie, int inicial, int final) const
    {
        return {Clock::today().toString(QStringLiteral("yy")), QStringLiteral("65"), QString::fromLatin1(serie),
                QString::number(inicial), QString::number(final), QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")};
    }
    // The authority's voidings, as "<model>/<series>/<first>-<last>".
    QStringList inutilizadas() const
    {
        QStringList r;
        for (const auto& registro : autoridade->registros())
            if (registro.mudanca == TAutoridadeSimulada::TMudanca::Inutilizada)
                r << registro.detalhe;
        return r;
    }
};

TEST_F(DocumentoNuncaPerdidoSerie, ANumberLeftBehindUnder001Or1IsVoidedAndTheReminderClears)
{
    prepararBalcao();
    modulo().SetCertificados();
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    struct Caso
    {
        const char* nome;
        const char* daEmpresa;  // NFCE_SERIE as an older program stored it
        const char* digitada;   // "Série:" of the voiding dialog
        bool linhaAntiga;       // the same number also recorded under "001" by an older program
    };
    const Caso casos[] = {
        {"empresa \"001\", inutilizada como \"1\"", "001", "1", false},
        {"empresa \"1\", inutilizada como \"001\"", "1", "001", false},
        {"registrado como \"001\" e como \"1\"", "001", "1", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        empresaColunas({{QStringLiteral("NFCE_SERIE"), QString::fromLatin1(c.daEmpresa)}});
        const int venda = venderNoBalcao();
        ASSERT_EQ(coluna(venda, "STATUS"), QStringLiteral("TRANSMITIDO")) << mostradas().join(u'|').toStdString();
        EXPECT_EQ(coluna(venda, "SERIE").trimmed(), QString::fromLatin1(c.daEmpresa));
        const int emitido = coluna(venda, "NUMERO_NOTAFISCAL").toInt();
        const int deixado = deixarNumeroNoBalcao();
        // Recorded in the one form, whatever the sale row held.
        EXPECT_EQ(valor(QStringLiteral("SELECT SERIE FROM NFCE_NUMEROS_ABANDONADOS WHERE NUMERO = :N AND ID_VENDA IS NOT NULL"),
                        {{"N", deixado}}),
                  QStringLiteral("1"));
        if (c.linhaAntiga)
            executar(QStringLiteral("INSERT INTO NFCE_NUMEROS_ABANDONADOS (EMPRESA, MODELO, SERIE, NUMERO, MOTIVO, "
                                    "DATA_REGISTRO) VALUES (1, '65', '001', :N, :M, :AGORA)"),
                     {{"N", deixado},
                      {"M", TNumerosAbandonados::MotivoVendaExcluida},
                      {"AGORA", QVariant::fromValue(TDateTime::fromDateTime(Clock::now()))}});
        EXPECT_EQ(TNumerosAbandonados::Texto(TNumerosAbandonados::Pendentes(dm.DBConexao, 1)),
                  QStringLiteral("série 1: %1").arg(deixado));

        // The number the sale carries is in use under either form: refused, nothing sent.
        const QStringList antes = inutilizadas();
        TestSessoes::tela.clear();
        EXPECT_FALSE(escritorio.Inutilizar(pedido(c.digitada, emitido, emitido)));
        ASSERT_FALSE(mostradas().isEmpty());
        EXPECT_TRUE(mostradas().last().startsWith(QStringLiteral("NUMERAÇÃO EM USO!"))) << mostradas().last().toStdString();
        EXPECT_EQ(inutilizadas(), antes);

        // The number left behind: voided in series 1, recorded once, the reminder clear.
        ASSERT_TRUE(escritorio.Inutilizar(pedido(c.digitada, deixado, deixado))) << mostradas().join(u'|').toStdString();
        EXPECT_EQ(inutilizadas(), antes + QStringList{QStringLiteral("65/1/%1-%1").arg(deixado)});
        EXPECT_TRUE(TNumerosAbandonados::Pendentes(dm.DBConexao, 1).isEmpty());
        TestSessoes::tela.clear();
        TOperacoesNFCe::AvisarNumerosAbandonados();
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'|').toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT LIST(TRIM(SERIE)) FROM VENDAS WHERE NUMERO_NOTAFISCAL = :N AND "
                                       "NFE_SITUACAOCODIGO = 'I'"),
                        {{"N", deixado}}),
                  QStringLiteral("1"));
        EXPECT_EQ(coluna(venda, "NFE_SITUACAOCODIGO"), QStringLiteral("100"));
    }
}

} // namespace
