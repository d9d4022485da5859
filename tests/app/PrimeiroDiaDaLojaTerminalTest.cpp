// Two checkout computers of one shop on the Firebird server fixture, each on its own attachment:
// this test process is CAIXA01, started and registered as the program does it, and keeps its
// company session all along; the other computer, CAIXA02 (zavo_configurar_terminal, a process of
// its own), saves CAIXA01's settings in the company settings' logic: non-fiscal, then fiscal
// again. CAIXA01 is never restarted, yet each of its next sale screens works as last saved
// (document kind, receipt printer, drawer, QR-code version and CFOP).

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/TPrimeiroAdministrador.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TesteServidor.h"

namespace {

const QString kDriver = QStringLiteral(ZAVO_CONFIGURAR_TERMINAL);

// What a sale screen opened now works with.
struct TTelaAberta
{
    QString Titulo;
    bool Fiscal = false;
    QString Porta;
    QString Gaveta;
    int QRCode = 0;
    int CFOP = 0;
};

class PrimeiroDiaDaLojaTerminal : public TesteServidor
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, END_UF, "
                                "CONF_ESTOQUENEGATIVO, NFE_SERIE, NFE_SEQUENCIA, NFCE_SEQUENCIA, NFCE_SERIE) VALUES "
                                "(1, 'MERCEARIA SAO JORGE LTDA', 'SAO JORGE', '11.222.333/0001-81', 'SP', 'SIM', 1, 0, "
                                "0, '1')"));
        // The owner, made at the first start as its administrator (user 1): both computers log in as him.
        TSenhaUsuario::DefinirIteracoes(1000);
        TPrimeiroAdministrador dono;
        dono.Nome = QStringLiteral("Jorge Lima");
        dono.Usuario = QStringLiteral("jorge");
        dono.Senha = dono.ConfirmaSenha = QStringLiteral("Balcao 2026");
        ASSERT_EQ(dono.Gravar(FConexao), 1);
        FDm.DBConexao.open(FParams);
        FAnterior = dmConexao;
        dmConexao = &FDm;
        // This computer starts as the program does: login, company, its terminal registered.
        FDm.DefinirProvedorNomeComputador([] { return QStringLiteral("CAIXA01"); });
        FDm.DefinirProvedorIdentidadeComputador([] { return QStringLiteral("maquina-CAIXA01"); });
        FUsuario.IniciarSessao(1, QStringLiteral("Jorge Lima"), QStringLiteral("jorge"));
        FEmpresa.DefinirEmpresaAtiva(1);
        FDm.InicializarTerminal();
        ASSERT_EQ(FEmpresa.TerminalAtual().NOME, QStringLiteral("CAIXA01"));
    }
    void TearDown() override
    {
        if (FDm.DBConexao.isOpen())
            FDm.DBConexao.close();
        dmConexao = FAnterior;
        TSenhaUsuario::DefinirIteracoes(0);
        TesteServidor::TearDown();
    }

    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }

    // The other computer saves CAIXA01's columns.
    void outroComputadorGrava(const QStringList& colunas)
    {
        ProgramaDriver outro(kDriver, FParams, QStringList{QStringLiteral("CAIXA02"), QStringLiteral("CAIXA01")} + colunas);
        const QStringList saida = outro.terminar();
        ASSERT_EQ(outro.codigoSaida(), 0) << outro.erros().toStdString();
        ASSERT_EQ(saida, QStringList{QStringLiteral("GRAVADO")}) << outro.erros().toStdString();
    }

    // A sale screen opened on this computer, as F5 opens it, and left.
    TTelaAberta abrirTelaDeVenda()
    {
        TFrmPDV pdv(FDm);
        pdv.setAttribute(Qt::WA_DeleteOnClose, false);
        pdv.FormCreate();
        pdv.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pdv));
        TTelaAberta tela;
        tela.Titulo = pdv.windowTitle();
        tela.Fiscal = pdv.Logica().FTipoVendaFiscal;
        // The receipt printer as the screen set it up.
        tela.Porta = pdv.Logica().Modulo().FisPosPrinter1.Config.Porta;
        const TDadosTerminal& t = FEmpresa.TerminalAtual();
        tela.Gaveta = t.ABRIRGAVETA;
        tela.QRCode = t.NFCE_QRCODE;
        tela.CFOP = t.NFCE_CFOP;
        EXPECT_EQ(pdv.findChild<QLabel*>(QStringLiteral("lblTipoDocumento"))->text(), tela.Titulo);
        pdv.close();
        return tela;
    }

    TempDataRoot FRaiz;
    TEstadoMensagensLog FEstado;
    RecordingPresenter FTela;
    TdmConexao FDm;
    TdmConexao* FAnterior = nullptr;
    TSessaoUsuario FUsuario;
    TSessaoEmpresa FEmpresa;
};

} // namespace

TEST_F(PrimeiroDiaDaLojaTerminal, EachSaleScreenOfTheOtherComputerWorksAsLastSaved)
{
    // A new terminal is fiscal.
    TTelaAberta tela = abrirTelaDeVenda();
    EXPECT_EQ(tela.Titulo, QStringLiteral("NFC-e"));
    EXPECT_TRUE(tela.Fiscal);

    outroComputadorGrava({QStringLiteral("PDVTIPOFISCAL=NAO FISCAL"), QStringLiteral("PORTAESCPOS=TCP:10.0.0.9:9100"),
                          QStringLiteral("MODELOESCPOS=ppEscPosEpson"), QStringLiteral("ABRIRGAVETA=SIM"),
                          QStringLiteral("NFCE_QRCODE=3"), QStringLiteral("NFCE_CFOP=5405")});
    tela = abrirTelaDeVenda();
    EXPECT_EQ(tela.Titulo, QStringLiteral("PDV"));
    EXPECT_FALSE(tela.Fiscal);
    EXPECT_EQ(tela.Porta, QStringLiteral("TCP:10.0.0.9:9100"));
    EXPECT_EQ(tela.Gaveta, QStringLiteral("SIM"));
    EXPECT_EQ(tela.QRCode, 3);
    EXPECT_EQ(tela.CFOP, 5405);

    outroComputadorGrava({QStringLiteral("PDVTIPOFISCAL=FISCAL"), QStringLiteral("PORTAESCPOS=RAW:balcao")});
    tela = abrirTelaDeVenda();
    EXPECT_EQ(tela.Titulo, QStringLiteral("NFC-e"));
    EXPECT_TRUE(tela.Fiscal);
    EXPECT_EQ(tela.Porta, QStringLiteral("RAW:balcao"));
    // The other computer's own row is its own: it registered itself and changed nothing here.
    Query outro(FConexao, QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS WHERE NOME = 'CAIXA02'"));
    outro.open();
    EXPECT_EQ(outro.field(0).asInteger(), 1);
}
