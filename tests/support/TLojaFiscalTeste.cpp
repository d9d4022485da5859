/*
 * Builds the fiscal test shop on top of TestCatalogo's session. The constructor makes the capture
 * printer and the NF-e data module, which trusts the test PKI's CA. montarLoja writes company 1's
 * settings one column at a time and points terminal CAIXA-01's ESC/POS printer at the capture
 * port. It then inserts a customer, two products, one payment method per kind and an open cash
 * register, and keeps their generated keys. sefaz() starts the scripted authority on first use,
 * aims a services table at its port and makes the module reload that table; tabela() goes through
 * sefaz(), so the table always exists.
 */
#include "tests/support/TLojaFiscalTeste.h"

#include <vector>

#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/crypto/TSegredos.h"
#include "platform/money/TDateTime.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

TLojaFiscalTeste::TLojaFiscalTeste()
    : FImpressora(std::make_unique<SimulatedPrinter>())
    , FModulo(std::make_unique<TdmNFe>())
{
    // Set at construction, so the engine has the test CA before any test calls sefaz() or loads
    // certificates.
    FModulo->FisNFe1().Configuracoes().WebServices().setArquivoCA(TestPki::instance().caPem());
}

TLojaFiscalTeste::~TLojaFiscalTeste() = default;

QString TLojaFiscalTeste::arquivoPfx()
{
    return TestPki::instance().pfx(TestPki::Titular::ECnpj);
}

QString TLojaFiscalTeste::senhaPfx()
{
    return QString::fromUtf8(TestPki::SENHA);
}

void TLojaFiscalTeste::montarLoja(Valores colunas)
{
    // The shop's columns first, then the caller's: a later pair of the same name wins.
    std::vector<std::pair<const char*, QVariant>> todas = {
        {"RAZAO_SOCIAL", QStringLiteral("LOJA MODELO LTDA")},
        {"CNPJ", QString::fromLatin1(TestPki::CNPJ)},
        {"INSC_ESTADUAL", QStringLiteral("111222333444")},
        {"END_UF", QStringLiteral("SP")},
        {"NFE_AMBIENTE", QStringLiteral("1")},
        {"NFE_CERTIFICADO_LOCAL", arquivoPfx()},
        {"NFE_CERTIFICADO_SENHA", TSegredos::GravarSegredo(senhaPfx())},
        {"NFE_SSL_TIPO", QStringLiteral("OPENSSL")},
        {"NFE_TSL_TIPO", QStringLiteral("LT_TLSv1_2")},
        {"NFE_MODELO", 55},
        {"NFE_SERIE", SERIE_NFE},
        {"NFE_SEQUENCIA", 0},
        {"NFCE_SERIE", QString::number(SERIE_NFCE)},
        {"NFCE_SEQUENCIA", 0},
        {"NFCE_IDCSC", QStringLiteral("1")},
        {"NFCE_CSC", TSegredos::GravarSegredo(QString::fromLatin1(CSC))},
    };
    // For example, passing {"END_UF", "RJ"} writes "SP" first and then "RJ".
    for (const auto& par : colunas)
        todas.push_back(par);
    // Valores is an initializer list: hand the merged pairs over one company update.
    prepararEmpresa(1);
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET IMPRIME = 'SIM', MODELOESCPOS = 'ppEscPosEpson', PORTAESCPOS = :P, "
                            "NFCE_DANFE = 'ESCPOS' WHERE EMPRESA = 1 AND NOME = 'CAIXA-01'"),
             {{"P", FImpressora->portText()}});
    // A column name cannot be a bound parameter, so it is spliced in with %1, while the value
    // stays bound as :V.
    for (const auto& [coluna, valor] : todas)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :V WHERE EMPRESA = 1").arg(QLatin1String(coluna)),
                 {{"V", valor}});
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    // A failing ASSERT_TRUE returns from montarLoja, so none of the rows below are inserted.
    ASSERT_TRUE(empresa.EmpresaSelecionada());

    // RETURNING CODIGO yields the generated key, which cliente() later reports.
    FCliente = valor(QStringLiteral("INSERT INTO CAD_CLIENTES (EMPRESA, NOME, TIPO, CPF_CNPJ, END_ENDERECO, END_NUMERO, "
                                    "END_BAIRRO, END_CIDADE, END_IDCIDADE, END_UF, END_CEP) VALUES (1, 'CLIENTE TESTE', "
                                    "'F', '12345678909', 'RUA DAS FLORES', '100', 'CENTRO', 'SAO PAULO', 3550308, 'SP', "
                                    "'01001000') RETURNING CODIGO"))
                   .toInt();
    // The order matters to callers of produtos(): index 0 is the beer and index 1 is the rice, and
    // only the rice sets PRC_VENDA.
    FProdutos = {inserirProduto({{"DESCRICAO", QStringLiteral("CERVEJA LATA 350ML")}, {"ID_NCM", QStringLiteral("22030000")},
                                 {"ID_CSOSN_ICMS", 500}, {"ID_CEST", QStringLiteral("0302100")}, {"ID_CST_PIS", 49},
                                 {"ID_CST_COFINS", 49}}),
                 inserirProduto({{"DESCRICAO", QStringLiteral("ARROZ 5KG")}, {"ID_NCM", QStringLiteral("10063021")},
                                 {"ID_CSOSN_ICMS", 102}, {"ID_CST_PIS", 49}, {"ID_CST_COFINS", 49},
                                 {"PRC_VENDA", moeda("25.90")}})};
    FFormas.clear();
    // Each kind is stored as both NOME and TIPO_PAGAMENTO, and formaPagamento() looks it up by
    // that same string.
    for (const char* tipo : {"DINHEIRO", "FPCREDITOLOJA", "FBOLETO", "FPCARTAODEBITO", "FPCARTAOCREDITO", "PIX"}) {
        FFormas.insert(QString::fromLatin1(tipo),
                       valor(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, ATIVO, TIPO_PAGAMENTO) VALUES (:N, 'SIM', :T) "
                                            "RETURNING CODIGO"),
                             {{"N", QString::fromLatin1(tipo)}, {"T", QString::fromLatin1(tipo)}})
                           .toInt());
    }
    // The register is dated by the fixed test clock, with opening time 08:00:00, user 7 and an
    // opening value of 0.
    FCaixa = valor(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                                  "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, 'CAIXA-01', 'ABERTO', :D, '08:00:00', 0) "
                                  "RETURNING ID"),
                   {{"D", QVariant::fromValue(TDateTime::fromDateTime(relogio.now()))}})
                 .toInt();
}

ScriptedSefaz& TLojaFiscalTeste::sefaz()
{
    // The table is built after the server exists because it needs the server's port. Clearing the
    // params makes CarregarTabelaServicos read the rewritten file instead of the params already
    // loaded.
    if (!FSefaz) {
        FSefaz = std::make_unique<ScriptedSefaz>();
        FTabela = std::make_unique<TabelaServicosTeste>(raiz, FSefaz->port());
        TFisNFe& nfe = FModulo->FisNFe1();
        nfe.Configuracoes().WebServices().setParams({});
        nfe.CarregarTabelaServicos(false);
    }
    return *FSefaz;
}

TabelaServicosTeste& TLojaFiscalTeste::tabela()
{
    (void)sefaz();
    return *FTabela;
}

std::optional<ConnectionParams> TLojaFiscalTeste::levarAoServidor(const QString& arquivo)
{
    // A falsy result from TestServer::params means the server fixture is not available for this
    // file, so nothing is moved.
    if (!TestServer::params(arquivo))
        return std::nullopt;
    dm.DBConexao.close();  // the embedded file has no other attachment (TestDmConexao)
    auto p = TestServer::fileCopy(banco.banco().path(), arquivo);
    dm.DBConexao.open(*p);
    return p;
}
