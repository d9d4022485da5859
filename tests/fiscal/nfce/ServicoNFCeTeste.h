#pragma once

// The counter's NFC-e service on the fiscal test shop: the point-of-sale module with its engine
// set up as the sale screen leaves it, the simulated authority over TLS, the sale-screen
// stand-in, and concluded sales with their number taken as the screen takes it. The terminal's
// internet check asks a listener of its own that always answers, never the authority: a refused
// connection scripted at the authority must not also decide, by who runs first, that the
// terminal is off-line.

#include <memory>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "fiscal/danfe/FabricaDANFCe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/nfce/TNFCeService.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/LocalTcpServer.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TelaVendaTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/SituacaoDeTeste.h"

class ServicoNFCe : public VendasFiscaisTeste
{
public:
    void preparar(int regime = 1)
    {
        montarLojaNFCe(regime);
        pdv = std::make_unique<TModuloPDV>(dm);
        TTelaVendaTeste::PrepararEngine(*pdv, TestPki::instance().caPem());
        pdv->FisNFe1().Configuracoes().WebServices().setTimeOut(1500);
        if (auto* r = dynamic_cast<TFisNFeDANFeRelatorio*>(pdv->FisNFeDANFCeFortes1()))
            r->MostrarPreview = true;
        tela = std::make_unique<TTelaVendaTeste>(*pdv, QStringLiteral("CAIXA-01"));
        apontarInternet();
    }
    // The shop (its tax regime), its DANFCe printers, the authority and the product `simples`,
    // without the service's module.
    void montarLojaNFCe(int regime = 1)
    {
        montar(regime);
        TModuloPDV::DefinirFabricaDANFCe(CriarDANFCePDV);
        criarAutoridade();
        simples = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}, {QStringLiteral("ID_CST_PIS"), 49},
                           {QStringLiteral("ID_CST_COFINS"), 49}, {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")}});
    }
    using VendasFiscaisTeste::sefaz;
    // The simulated authority on sefaz(), which knows the shop's CSC (registered as the shop does).
    void criarAutoridade()
    {
        autoridade = std::make_unique<TAutoridadeSimulada>(sefaz());
        autoridade->registrarCsc(QString::fromLatin1(TestPki::CNPJ), 1, QString::fromLatin1(CSC));
    }
    // The terminal's internet check answered (on-line).
    void apontarInternet() const { TTelaVendaTeste::ApontarInternet(internet.port()); }
    void pararImpressora()
    {
        terminalDanfe("PDV");
        impressora().refuse();
    }
    void terminalDanfe(const char* tipo)
    {
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = :T WHERE EMPRESA = 1 AND NOME = 'CAIXA-01'"),
                 {{"T", QString::fromLatin1(tipo)}});
        SessaoEmpresa->DefinirEmpresaAtiva(1);
        SessaoEmpresa->DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    }
    // Another terminal of company 1 printing on the same receipt printer.
    void terminal(const QString& nome)
    {
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA, IMPRIME, MODELOESCPOS, PORTAESCPOS, "
                                "NFCE_DANFE) SELECT EMPRESA, :N, IP, EH_CAIXA, IMPRIME, MODELOESCPOS, PORTAESCPOS, NFCE_DANFE "
                                "FROM CONFIG_TERMINAIS WHERE EMPRESA = 1 AND NOME = 'CAIXA-01'"),
                 {{"N", nome}});
    }
    // A concluded sale of the terminal (the earlier ones closed) with its NFC-e number taken as
    // the sale screen takes it; open in the module.
    int venda()
    {
        SituacaoDeTeste::ConcluirAbertas(dm.DBConexao);
        const int v = vendaAberta(QStringLiteral("CAIXA-01"));
        const int numero = TFrmPDVLogica::NumerarVenda(dm, 1, v);
        tela->mNumeroNFCe = numero;
        tela->Abrir(v);
        return v;
    }
    // An open sale of the terminal as the sale screen writes it (model 65, the company's NFC-e
    // series, code 'A', dated today), one item of 21,00 paid in cash, number 0; its CODIGO.
    int vendaAberta(const QString& terminal)
    {
        const int v = inserir(QStringLiteral("VENDAS"),
                              {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                               {QStringLiteral("NOME_TERMINAL"), terminal}, {QStringLiteral("CFOP"), 5102},
                               {QStringLiteral("VALORDINHEIRO"), moeda("21")}, {QStringLiteral("TIPO_NF"), QStringLiteral("NFCE")},
                               {QStringLiteral("MODELO"), QStringLiteral("65")},
                               {QStringLiteral("SERIE"), QString::number(SERIE_NFCE)},
                               {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA")},
                               {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("A")},
                               {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                               {QStringLiteral("DATA_ENTRADASAIDA"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                               {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")}, {QStringLiteral("NUMERO_NOTAFISCAL"), 0}},
                              QStringLiteral("CODIGO"))
                          .toInt();
        inserir(QStringLiteral("VENDAS_ITENS"),
                {{QStringLiteral("CODIGO"), v}, {QStringLiteral("ITEM"), 1}, {QStringLiteral("EMPRESA"), 1},
                 {QStringLiteral("ID_PRODUTO"), simples}, {QStringLiteral("DESCRICAO"), QStringLiteral("ITEM 1")},
                 {QStringLiteral("UND"), QStringLiteral("UN")}, {QStringLiteral("NCM"), QStringLiteral("22030000")},
                 {QStringLiteral("CFOP"), 5102}, {QStringLiteral("QUANTIDADE"), moeda("2")},
                 {QStringLiteral("VLR_UNIT"), moeda("10.50")}, {QStringLiteral("VLR_DESCONTO"), moeda("0")},
                 {QStringLiteral("VLR_TOTAL"), moeda("21")}});
        return v;
    }
    TVendaFiscalInfo info(int v, int cliente = 0, const QString& documento = {}) const
    {
        TVendaFiscalInfo i;
        i.IDVenda = v;
        i.NumeroNotaFiscal = tela->mNumeroNFCe;
        i.TipoVendaFiscal = true;
        i.NaturezaFiscal = QStringLiteral("NFCE");
        i.IDCliente = cliente;
        i.CPFCNPJCliente = documento;
        return i;
    }
    std::unique_ptr<TNFCeService> servico()
    {
        auto s = std::make_unique<TNFCeService>(*pdv, tela->Tela());
        erros.clear();
        sucessos.clear();
        s->OnNFCeError = [this](const QString& t) { erros << t; };
        s->OnNFCeSuccess = [this](const QString& t) { sucessos << t; };
        return s;
    }
    QString coluna(int v, const char* nome)
    {
        return valor(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)), {{"V", v}});
    }
    int sequencia() { return valorInteiro(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); }
    // The saved document passes xmlsec1 with the test root.
    static void verificarAssinatura(const QString& arquivo)
    {
        EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));
    }

    std::unique_ptr<TAutoridadeSimulada> autoridade;
    // The terminal's internet check: accepts each probe and closes it.
    LocalTcpServer internet {[](int) {}};
    std::unique_ptr<TModuloPDV> pdv;
    std::unique_ptr<TTelaVendaTeste> tela;
    int simples = 0;
    QStringList erros;
    QStringList sucessos;
};
