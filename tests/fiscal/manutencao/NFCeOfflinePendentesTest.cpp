// Off-line NFC-e wait for no one: sales the NFC-e service issued in contingency, one of them weeks
// old, are the company's pending documents, and the counter's list sends every one of them with
// one action; the authority then holds each, the sales are transmitted and nothing is pending.

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TLembreteNFCeOffline.h"
#include "core/TSistemaMensagens.h"
#include "fiscal/manutencao/TFrmManutencaoNFCePDV.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"

namespace {

class NFCeOfflinePendentes : public ServicoNFCe
{
protected:
    // The message presenter (the fixture's `tela` is the sale screen).
    RecordingPresenter& mensagens = TestSessoes::tela;
};

TEST_F(NFCeOfflinePendentes, MorteEEntradaHostil_ReenviarTodasMandaCadaNFCeOfflineDaEmpresa)
{
    preparar();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                            "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    // The terminal finds no internet: the service issues each sale in contingency.
    TTelaVendaTeste::ApontarInternet(0);
    QList<int> vendas;
    for (int i = 0; i < 3; ++i) {
        const int v = venda();
        ASSERT_TRUE(servico()->NFCeEnviar(info(v)));
        ASSERT_EQ(coluna(v, "STATUS") + u'/' + coluna(v, "NFE_TRANSMITIDO"), QStringLiteral("CONTIGENCIA/OFFLINE"));
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :CX, ID_USUARIO = :U WHERE CODIGO = :V"),
                 {{"CX", caixa()}, {"U", 7}, {"V", v}});
        vendas << v;
    }
    // The first one weeks ago: still pending, whatever its age.
    executar(QStringLiteral("UPDATE VENDAS SET EMISSAO = :D WHERE CODIGO = :V"),
             {{"D", QVariant::fromValue(TDateTime::fromDate(Clock::today().addDays(-40)))}, {"V", vendas.first()}});
    const QList<TNFCeOffline> pendentes = TLembreteNFCeOffline::Pendentes(dm.DBConexao, 1);
    ASSERT_EQ(pendentes.size(), 3);
    EXPECT_EQ(pendentes.first().CODIGO, vendas.first());
    apontarInternet();

    TTerminalPDV terminal{};
    terminal.FTipoVendaFiscal = true;
    terminal.FNaturezaFiscal = QStringLiteral("NFCE");
    terminal.IDCaixa = caixa();
    TFrmManutencaoNFCePDV lista(terminal);
    lista.FormCreate();
    lista.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(lista.btnReenviarTodas->isHidden());
    mensagens.clear();
    QTest::mouseClick(lista.btnReenviarTodas, Qt::LeftButton);

    for (const int v : vendas) {
        SCOPED_TRACE(v);
        EXPECT_EQ(coluna(v, "STATUS") + u'/' + coluna(v, "NFE_TRANSMITIDO"), QStringLiteral("TRANSMITIDO/SIM"));
        const auto doc = autoridade->documento(coluna(v, "NFE_CHAVEACESSO"));
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->numero, coluna(v, "NUMERO_NOTAFISCAL").toInt());
    }
    EXPECT_TRUE(TLembreteNFCeOffline::Pendentes(dm.DBConexao, 1).isEmpty());
    ASSERT_FALSE(mensagens.messages().isEmpty());
    EXPECT_TRUE(mensagens.messages().last().text.endsWith(QStringLiteral("3 de 3 NFC-e OFFline transmitidas.")))
        << mensagens.messages().last().text.toStdString();
}

} // namespace
