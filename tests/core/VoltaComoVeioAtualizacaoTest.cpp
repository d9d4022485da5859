// The upgrade that brings version 084 on a database left at 082 by the earlier script (without
// the document indexes): the counter's down payments with a fraction of a cent and no amount
// received are named once in the message log, with the key that corrects them; a denied sale's
// titles, whose notes said "CANCELADO", say now that it was denied (a cancelled sale's stay as
// they were); the register's and the bank's movements get their document index. The next start
// logs nothing again, and the script run again changes nothing.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "core/TFrmAtualizaBanco.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ConsultaTeste;

class VoltaComoVeioAtualizacao : public testing::Test
{
protected:
    Connection& conexao() { return FBanco.connection(); }

    // The start-up's upgrade, up to version AAte.
    void executar(int AAte = 999)
    {
        TFrmAtualizaBanco::Executar(conexao(), [AAte](QList<TAtualizacaoInfo>& slots) {
            for (TAtualizacaoInfo& info : slots)
                if (info.Versao > AAte)
                    info = TAtualizacaoInfo();
        });
    }

    // Every file the message services wrote under the data root.
    QString logs() const
    {
        QString texto;
        for (QDirIterator arquivos(FRaiz.path(), QDir::Files, QDirIterator::Subdirectories); arquivos.hasNext();) {
            QFile arquivo(arquivos.next());
            if (arquivo.open(QIODevice::ReadOnly))
                texto += QString::fromUtf8(arquivo.readAll());
        }
        return texto;
    }

    TempDataRoot FRaiz;
    RecordingPresenter FApresentador;
    TestDatabase FBanco;
};

TEST_F(VoltaComoVeioAtualizacao, NamesTheDownPaymentsWithNoAmountReceivedAndSaysWhichSaleWasDenied)
{
    executar(82);
    ASSERT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
              QStringLiteral("082"));
    // As the earlier script left a database: no index on the movements' document.
    Executar(conexao(), QStringLiteral("DROP INDEX IDX_CAIXA_MOVIMENTO_DOCUMENTO"));
    Executar(conexao(), QStringLiteral("DROP INDEX IDX_CONTA_CORRENTE_MOV_DOC"));
    // CODIGO, EMPRESA, STATUS, OPERACAO, NFE_SITUACAOCODIGO: 64 and 67 in force (67 of company 2),
    // 65 denied, 66 cancelled.
    for (const char* venda : {"64, 1, 'FATURADO', 'SAIDA', 'A'", "65, 1, 'DENEGADO', 'SAIDA', '302'",
                              "66, 1, 'CANCELADO', 'CANCELADO', '3'", "67, 2, 'FATURADO', 'SAIDA', 'A'"})
        Executar(conexao(), QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_SITUACAOCODIGO,"
                                           " TOTAL_NF, TIPO_NF, NFE_TRANSMITIDO, EMISSAO) VALUES (%1, 300, 'PDV', 'NAO',"
                                           " '2025-07-03')")
                                .arg(QString::fromLatin1(venda)));
    // CODIGO, EMPRESA, IDVENDA, DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, OBSERVACAO: the down
    // payments 64/001 and 67/001 with a fraction of a cent, as upgrade 079 left them; the titles
    // of the denied and the cancelled sale with the notes the earlier versions wrote.
    for (const char* linha : {
             "641, 1, 64, '64/001', 100.005, 'SIM', 0, NULL",
             "642, 1, 64, '64/002', 199.995, 'NAO', 0, NULL",
             "671, 2, 67, '67/001', 33.3333, 'SIM', 0, NULL",
             "651, 1, 65, '65/001', 100, 'CENCELADO', 0, ' - ENTRADA CANCELADA COM A VENDA ID:65'",
             "652, 1, 65, '65/002', 100, 'CENCELADO', 0, ' - CANCELADO VENDA ID:65'",
             "653, 1, 65, '65/003', 100, 'CENCELADO', 0, 'PAGOU NO PIX - ESTORNADO E CANCELADO: VENDA ID:65 CANCELADA'",
             "661, 1, 66, '66/001', 100, 'CENCELADO', 0, ' - ENTRADA CANCELADA COM A VENDA ID:66'",
             "662, 1, 66, '66/002', 100, 'CENCELADO', 0, ' - CANCELADO VENDA ID:66 EM 03/07/2025 10:00:00'"})
        Executar(conexao(), QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, DOCUMENTO, VALOR,"
                                           " QUITADO, VALOR_PAGO, OBSERVACAO, CLIENTE, DATA, VENCIMENTO) VALUES (%1, 9,"
                                           " '2025-07-03', '2025-07-03')")
                                .arg(QString::fromLatin1(linha)));
    const QString notas = QStringLiteral("SELECT CODIGO, OBSERVACAO FROM FIN_CTARECEBER WHERE IDVENDA IN (65, 66)"
                                         " ORDER BY CODIGO");
    const QString indices = QStringLiteral(
        "SELECT I.RDB$RELATION_NAME, S.RDB$FIELD_NAME FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S"
        " ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME IN ('CAIXA_MOVIMENTO',"
        " 'CONTA_CORRENTE_MOVIMENTO') AND S.RDB$FIELD_NAME = 'DOCUMENTO' AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"
        " ORDER BY 1");
    EXPECT_TRUE(Linhas(conexao(), indices).isEmpty());

    executar();
    ASSERT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
              QStringLiteral("%1").arg(TFrmAtualizaBanco::UltimaVersao(), 3, 10, QLatin1Char('0')));
    const QString depois = logs();
    for (const QString& linha :
         {QStringLiteral("ENTRADAS_SEM_VALOR_PAGO: a entrada 64/001 da venda 64 (empresa 1) vale R$ 100,0050, com fração "
                         "de centavo: não tem valor recebido e nenhum total a conta. Corrija-a em Contas a Receber, tecla "
                         "\"F9 | Corrigir Entradas\" (valor arredondado ao centavo e recebido; nenhum dinheiro é movido)."),
          QStringLiteral("ENTRADAS_SEM_VALOR_PAGO: a entrada 67/001 da venda 67 (empresa 2) vale R$ 33,3333, com fração "
                         "de centavo: não tem valor recebido e nenhum total a conta. Corrija-a em Contas a Receber, tecla "
                         "\"F9 | Corrigir Entradas\" (valor arredondado ao centavo e recebido; nenhum dinheiro é movido).")})
        EXPECT_EQ(depois.count(linha), 1) << depois.toStdString();
    EXPECT_EQ(depois.count(QStringLiteral("ENTRADAS_SEM_VALOR_PAGO")), 2);
    // Named, not changed: the correction is the office's, by that key.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT R.CODIGO, R.VALOR, R.VALOR_PAGO FROM VIEW_ENTRADAS_SEM_VALOR_PAGO E"
                                               " JOIN FIN_CTARECEBER R ON R.CODIGO = E.CODIGO ORDER BY R.CODIGO")),
              (QStringList{QStringLiteral("641|100,005|0"), QStringLiteral("671|33,3333|0")}));
    const QStringList esperadas{
        QStringLiteral("651|- ENTRADA CANCELADA COM A VENDA DENEGADA ID:65"),
        QStringLiteral("652|- CANCELADO: VENDA DENEGADA ID:65"),
        QStringLiteral("653|PAGOU NO PIX - ESTORNADO E CANCELADO: VENDA ID:65 DENEGADA"),
        QStringLiteral("661|- ENTRADA CANCELADA COM A VENDA ID:66"),
        QStringLiteral("662|- CANCELADO VENDA ID:66 EM 03/07/2025 10:00:00")};
    EXPECT_EQ(Linhas(conexao(), notas), esperadas);
    EXPECT_EQ(Linhas(conexao(), indices),
              (QStringList{QStringLiteral("CAIXA_MOVIMENTO|DOCUMENTO"), QStringLiteral("CONTA_CORRENTE_MOVIMENTO|DOCUMENTO")}));

    // The next start upgrades nothing and logs nothing again.
    executar();
    EXPECT_EQ(logs().count(QStringLiteral("ENTRADAS_SEM_VALOR_PAGO")), 2);
    // The script run again over its own work changes nothing.
    Executar(conexao(), QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '082' WHERE ATIVO = 'SIM'"));
    executar();
    EXPECT_EQ(Linhas(conexao(), notas), esperadas);
    EXPECT_EQ(Linhas(conexao(), indices).size(), 2);
}

} // namespace
