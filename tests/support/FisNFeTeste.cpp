/*
 * Builds a test engine and, when asked, connects it to a scripted tax authority. The constructor
 * sets the model, the NFC-e token, a save folder inside the data root, the state PR, a fixed
 * "-03:00" time zone and the test PKI's e-CNPJ certificate. sefaz() starts the server on its first
 * call, builds the services table for its port, trusts the test CA and reloads that table.
 * tabela() goes through sefaz() first, so FTabela always exists when it is returned.
 */
#include "tests/support/FisNFeTeste.h"

#include "nfe/model/TNFe.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "tests/support/TestPki.h"

FisNFeTeste::FisNFeTeste(TnfModeloDF modelo) : FNFe(std::make_unique<TFisNFe>())
{
    TConfiguracoesNFe& conf = FNFe->Configuracoes();
    conf.Geral().setModeloDF(modelo);
    conf.Geral().setIdCSC(QStringLiteral("1"));
    conf.Geral().setCSC(QString::fromLatin1(CSC));
    conf.Arquivos().setPathSalvar(FRaiz.file(QStringLiteral("Docs")));
    conf.WebServices().setUF(QStringLiteral("PR"));
    conf.WebServices().setTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
    conf.Certificados().setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
    conf.Certificados().setSenha(QString::fromLatin1(TestPki::SENHA));
}

FisNFeTeste::~FisNFeTeste() = default;

QString FisNFeTeste::pastaDocs() const
{
    return FNFe->Configuracoes().Arquivos().PathSalvar();
}

NotaFiscal& FisNFeTeste::adicionar(void (*preencher)(TNFe&))
{
    NotaFiscal& nota = notas().Add();
    preencher(nota.NFe());
    // The CNPJ is set after the builder runs, so it overwrites whatever CNPJ the builder wrote.
    nota.NFe().Emit.CNPJCPF = QString::fromLatin1(TestPki::CNPJ);
    return nota;
}

ScriptedSefaz& FisNFeTeste::sefaz()
{
    // Only the first call starts the server. FTabela needs the server's port, so it has to be
    // created after FSefaz.
    if (!FSefaz) {
        FSefaz = std::make_unique<ScriptedSefaz>();
        FTabela = std::make_unique<TabelaServicosTeste>(FRaiz, FSefaz->port());
        FNFe->Configuracoes().WebServices().setArquivoCA(TestPki::instance().caPem());
        recarregarTabela();
    }
    return *FSefaz;
}

TabelaServicosTeste& FisNFeTeste::tabela()
{
    (void)sefaz();
    return *FTabela;
}

void FisNFeTeste::recarregarTabela()
{
    FNFe->Configuracoes().WebServices().setParams({});
    FNFe->CarregarTabelaServicos(false);
}
