// A shop of two companies keeps each company's bank accounts its own: the bank-account register
// lists the session company's accounts, and the settlement windows of payables and receivables
// offer, look up and take only the accounts of the title's company. Companies, bank, accounts
// and titles are made by the program's own windows and their rules.

#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/TFrmCadEmpresa.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TdmConexao.h"
#include "finance/baixa/TFrmBaixaTitulo.h"
#include "finance/cadastros/TFrmCadContaCorrente.h"
#include "finance/cadastros/TfrmCadBancos.h"
#include "finance/pagar/TFrmCtaPagarBaixas.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "finance/receber/TFrmCtaReceberBaixas.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

class TodaVendaContadaEmpresas : public CadastrosFinanceiros
{
protected:
    void SetUp() override
    {
        CadastrosFinanceiros::SetUp();
        // Company 1 was written with its number by the fixture; the numbering goes on after it,
        // as after the first company's dialog.
        executar(QStringLiteral("ALTER TABLE CONFIG_EMPRESAS ALTER COLUMN EMPRESA RESTART WITH 1"));
        // The second company, as "Cadastro Empresa Nova" writes it.
        {
            TFrmCadEmpresa dialogo(ConexaoDoPrograma());
            dialogo.QryCadEmpresa().setValue(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("FILIAL CENTRO"));
            dialogo.btnGravarClick();
            filial = dialogo.EmpresaGravada();
        }
        ASSERT_GT(filial, 1) << textos().join(u'|').toStdString();
        // The bank, by its register.
        auto* bancos = abrir<TfrmCadBancos>();
        bancos->ExecutarNovo();
        bancos->QryCadastro->setValue(QStringLiteral("CODIGO"), 341);
        bancos->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("ITAU"));
        bancos->ExecutarSalvar();
        delete janela.data();
        // Each company's account, typed in the register while that company is the session's.
        contaMatriz = conta(1, QStringLiteral("CONTA DA MATRIZ"));
        contaFilial = conta(filial, QStringLiteral("CONTA DA FILIAL"));
        ASSERT_GT(contaMatriz, 0);
        ASSERT_GT(contaFilial, 0);
        tela.clear();
    }

    int conta(int empresaConta, const QString& correntista)
    {
        empresa.DefinirEmpresaAtiva(empresaConta);
        auto* j = abrir<TFrmCadContaCorrente>();
        j->ExecutarNovo();
        EditBuffer* q = j->QryCadastro;
        q->setValue(QStringLiteral("NOME_CORRENTISTA"), correntista);
        q->setValue(QStringLiteral("BANCO"), 341);
        q->setValue(QStringLiteral("AGENCIA"), QStringLiteral("1234"));
        q->setValue(QStringLiteral("CTA_CORRENTE"), QString::number(empresaConta * 1000));
        j->ExecutarSalvar();
        const int codigo = valor(QStringLiteral("SELECT CODIGO FROM CONTA_CORRENTE WHERE NOME_CORRENTISTA = :N"),
                                 {{"N", correntista}})
                               .toInt();
        delete janela.data();
        return codigo;
    }

    // The holders the register lists on its tab "Todos" for the session company.
    QStringList contasDoCadastro(int empresaSessao)
    {
        empresa.DefinirEmpresaAtiva(empresaSessao);
        abrir<TFrmCadContaCorrente>();
        pesquisar(QString(), 2);
        const QStringList r = lista(QStringLiteral("NOME_CORRENTISTA"));
        delete janela.data();
        return r;
    }

    int filial = 0;
    int contaMatriz = 0;
    int contaFilial = 0;
};

// The register lists the session company's accounts only, on every tab.
TEST_F(TodaVendaContadaEmpresas, BankAccountRegisterListsTheSessionCompanysAccounts)
{
    EXPECT_EQ(contasDoCadastro(1), QStringList{QStringLiteral("CONTA DA MATRIZ")});
    EXPECT_EQ(contasDoCadastro(filial), QStringList{QStringLiteral("CONTA DA FILIAL")});
    empresa.DefinirEmpresaAtiva(filial);
    abrir<TFrmCadContaCorrente>();
    EXPECT_EQ(lista(QStringLiteral("NOME_CORRENTISTA")), QStringList{QStringLiteral("CONTA DA FILIAL")}) << "Ativos";
    pesquisar(QStringLiteral("CONTA"), 0);
    EXPECT_EQ(lista(QStringLiteral("NOME_CORRENTISTA")), QStringList{QStringLiteral("CONTA DA FILIAL")});
}

// Each settlement window of a company's title: F8 offers that company's accounts only; the other
// company's account code is not found, and settling through the bank with it is refused as
// settling without an account.
TEST_F(TodaVendaContadaEmpresas, SettlementOffersAndTakesOnlyTheTitlesCompanysAccounts)
{
    struct Caso
    {
        const char* janela;
        // Makes a title of the company by the entry window's rules; its CODIGO.
        std::function<int(int)> titulo;
        std::function<TFrmBaixaTitulo*(int)> abrir;
        // What "Baixar" says: its question, answered yes (none for receivables), then the refusal.
        QStringList ditos;
    };
    Connection& c = ConexaoDoPrograma();
    const Caso casos[] = {
        {"FrmCtaReceberBaixas",
         [&](int e) {
             TFrmIncluirCtaReceberLogica entrada(c, e);
             entrada.Novo(0);
             entrada.DOCUMENTO = QStringLiteral("REC-%1").arg(e);
             entrada.VALOR = QStringLiteral("100");
             entrada.ID_PLANO_CONTA = QStringLiteral("205");
             entrada.Salvar();
             return valor(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CTARECEBER WHERE EMPRESA = :E"), {{"E", e}}).toInt();
         },
         [](int e) { return new TFrmCtaReceberBaixas(e, 1, 0, QStringLiteral("CX01")); }, {"Informe um conta BANCO"}},
        {"FrmCtaPagarBaixas",
         [&](int e) {
             TFrmIncluirCtaPagarLogica entrada(c, e);
             entrada.Novo();
             entrada.DOCUMENTO = QStringLiteral("PAG-%1").arg(e);
             entrada.VALOR = QStringLiteral("100");
             entrada.ID_PLANO_CONTA = QStringLiteral("283");
             EXPECT_EQ(entrada.Salvar(), TCampoEntradaPagar::Nenhum);
             return valor(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CTAPAGAR WHERE EMPRESA = :E"), {{"E", e}}).toInt();
         },
         [](int e) { return new TFrmCtaPagarBaixas(e, 1, 0, QStringLiteral("CX01")); },
         {"Deseja baixar esta parcela?", "Selecione um conta BANCo"}},
    };
    struct Empresa
    {
        int empresa;
        QString propria;
        int alheia;
    };
    const Empresa empresas[] = {{filial, QStringLiteral("CONTA DA FILIAL"), contaMatriz},
                                {1, QStringLiteral("CONTA DA MATRIZ"), contaFilial}};
    for (const Caso& caso : casos) {
        for (const Empresa& e : empresas) {
            SCOPED_TRACE(QStringLiteral("%1 empresa %2").arg(QString::fromLatin1(caso.janela)).arg(e.empresa).toStdString());
            empresa.DefinirEmpresaAtiva(e.empresa);
            const int titulo = caso.titulo(e.empresa);
            ASSERT_GT(titulo, 0);
            std::unique_ptr<TFrmBaixaTitulo> d(caso.abrir(e.empresa));
            d->setAttribute(Qt::WA_DeleteOnClose, false);
            ASSERT_TRUE(d->Abrir(titulo, TFrmBaixaTitulo::TModo::Baixar));
            d->show();
            QApplication::setActiveWindow(d.get());
            d->rgContaRecebimento->setCurrentIndex(1);

            // F8: the search lists the company's own account and no other.
            QStringList oferecidas;
            RoteiroModal roteiro;
            roteiro.esperar(QStringLiteral("FrmPesquisa"), [&oferecidas](QWidget* janela) {
                auto* pesquisa = static_cast<TFrmPesquisa*>(janela);
                const auto* modelo = qobject_cast<const QueryModel*>(pesquisa->GridPesquisa->model());
                for (int i = 0; modelo && i < modelo->rowCount(); ++i)
                    oferecidas.append(modelo->field(i, QStringLiteral("DADOS_CONTA")).asString());
                Pressionar(Qt::Key_Escape);
            });
            d->edtContaCredito->CaixaCodigo()->setFocus();
            QTest::keyClick(d->edtContaCredito->CaixaCodigo(), Qt::Key_F8);
            EXPECT_TRUE(roteiro.concluido());
            ASSERT_EQ(oferecidas.size(), 1) << oferecidas.join(u'|').toStdString();
            EXPECT_TRUE(oferecidas.first().endsWith(e.propria)) << oferecidas.first().toStdString();

            // The other company's code typed: not found, and no account to settle through.
            d->edtContaCredito->DefinirCodigo(QString::number(e.alheia));
            EXPECT_FALSE(d->edtContaCredito->Encontrado());
            EXPECT_EQ(d->edtContaCredito->Nome(), QStringLiteral("***"));
            d->edtValorPago->setText(QStringLiteral("100"));
            tela.clear();
            if (caso.ditos.size() > 1)
                tela.answer(true);
            d->btnBaixarClick();
            EXPECT_EQ(textos(), caso.ditos);
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO")), QStringLiteral("0"));

            // Its own account is found by its code.
            d->edtContaCredito->DefinirCodigo(QString::number(e.empresa == 1 ? contaMatriz : contaFilial));
            EXPECT_TRUE(d->edtContaCredito->Encontrado());
            EXPECT_TRUE(d->edtContaCredito->Nome().endsWith(e.propria));
        }
    }
}

} // namespace
