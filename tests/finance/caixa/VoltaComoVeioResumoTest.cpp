// The register's printed financial summary counts a receipt and its reversal each as what it is,
// in the register each was made in: a title received in cash in one shift and reversed in the
// next prints "Recebimento 0001 100,00" in the first and "Estorno de Recebimento 0001 -100,00" in
// the second, never a negative receipt ("-0001 -100,00"); a receipt reversed and received again
// in one shift prints two receipts and one reversal. Through the receivables' window and the
// cash book's logic, the registers opened and closed as the operator does it.

#include <gtest/gtest.h>

#include "finance/caixa/TFrmCaixaLogica.h"
#include "finance/caixa/TResumoFinanceiro.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

class VoltaComoVeioResumo : public FinancasEmCentavos
{
protected:
    // The summary's non-fiscal section of register ACaixa, each line with its blanks folded.
    QStringList naoFiscais(int ACaixa)
    {
        TFrmCaixaLogica livro(dm.DBConexao);
        livro.FormCreate();
        livro.FormShow();
        livro.Caixa = ACaixa;
        livro.AtualizarValoresCaixa();
        const QStringList resumo = livro.GerarResumoFinanceiro(relogio.now());
        const qsizetype inicio = resumo.indexOf(TResumoFinanceiro::Secao(QStringLiteral(" REGISTRADORES NAO FISCAIS ")));
        const qsizetype fim = resumo.indexOf(TResumoFinanceiro::Secao(QStringLiteral(" REGISTRADORES DE PAGAMENTO ")));
        QStringList r;
        for (qsizetype i = inicio + 1; i >= 1 && i < fim; ++i)
            if (!resumo.at(i).trimmed().isEmpty() && !resumo.at(i).trimmed().startsWith(u'-'))
                r << resumo.at(i).simplified();
        return r;
    }
};

TEST_F(VoltaComoVeioResumo, AReceiptReversedInALaterRegisterIsAReceiptThereAndAReversalHere)
{
    relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
    const int primeiro = abrirTurno(QStringLiteral("0,00"));
    ASSERT_GT(primeiro, 0);
    const int titulo = lancarReceber(QStringLiteral("RC-9"), QStringLiteral("100,00"), 335);
    ASSERT_TRUE(baixarReceber(titulo, {.pago = QStringLiteral("100,00"), .data = QDate(2025, 7, 1)}))
        << ultimaMensagem().toStdString();
    fecharCaixa();

    relogio.set(QDateTime(QDate(2025, 7, 2), QTime(9, 0)));
    const int segundo = abrirTurno(QStringLiteral("0,00"));
    ASSERT_GT(segundo, primeiro);
    ASSERT_TRUE(estornarReceber(titulo)) << ultimaMensagem().toStdString();

    EXPECT_EQ(naoFiscais(primeiro),
              (QStringList{QStringLiteral("Reforço 0000 0,00"), QStringLiteral("Sangria 0000 0,00"),
                           QStringLiteral("Recebimento 0001 100,00"), QStringLiteral("Estorno de Recebimento 0000 0,00"),
                           QStringLiteral("Pagamento 0000 0,00"), QStringLiteral("Estorno de Pagamento 0000 0,00"),
                           QStringLiteral("TOTAL 100,00")}));
    EXPECT_EQ(naoFiscais(segundo),
              (QStringList{QStringLiteral("Reforço 0000 0,00"), QStringLiteral("Sangria 0000 0,00"),
                           QStringLiteral("Recebimento 0000 0,00"), QStringLiteral("Estorno de Recebimento 0001 -100,00"),
                           QStringLiteral("Pagamento 0000 0,00"), QStringLiteral("Estorno de Pagamento 0000 0,00"),
                           QStringLiteral("TOTAL -100,00")}));

    // The same shift: received, reversed and received again.
    ASSERT_TRUE(baixarReceber(titulo, {.pago = QStringLiteral("100,00"), .data = QDate(2025, 7, 2)}))
        << ultimaMensagem().toStdString();
    ASSERT_TRUE(estornarReceber(titulo));
    ASSERT_TRUE(baixarReceber(titulo, {.pago = QStringLiteral("100,00"), .data = QDate(2025, 7, 2)}));
    EXPECT_EQ(naoFiscais(segundo),
              (QStringList{QStringLiteral("Reforço 0000 0,00"), QStringLiteral("Sangria 0000 0,00"),
                           QStringLiteral("Recebimento 0002 200,00"), QStringLiteral("Estorno de Recebimento 0002 -200,00"),
                           QStringLiteral("Pagamento 0000 0,00"), QStringLiteral("Estorno de Pagamento 0000 0,00"),
                           QStringLiteral("TOTAL 0,00")}));
}

} // namespace
