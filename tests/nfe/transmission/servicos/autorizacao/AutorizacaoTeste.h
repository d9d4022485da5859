#pragma once

// The engine of the authorisation tests: ServicoNFeTeste in homologation with the shipped schema
// package, documents added ready to sign (homologation, numbered from 1), the fake authority's
// replies made from the batch it received, and the requests it received saved to
// <build>/test-output/authorisation for a look with xmllint.

#include <functional>

#include <QString>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RespostasAutorizacaoTeste.h"

class AutorizacaoTeste : public ServicoNFeTeste
{
public:
    static inline const QString LOTE = QStringLiteral("NfeAutorizacao");
    static inline const QString RECIBO = QStringLiteral("NfeRetAutorizacao");
    static inline const QString SITUACAO = QStringLiteral("NfeConsultaProtocolo");

    explicit AutorizacaoTeste(TnfModeloDF modelo = TnfModeloDF::moNFe) : ServicoNFeTeste(modelo)
    {
        conf().WebServices().setAmbiente(TFisTipoAmbiente::taHomologacao);
        conf().Arquivos().setPathSchemas(PastaEsquemasNFe() + u'/');
    }

    // A document of the builder, in homologation, numbered n (the key follows).
    NotaFiscal& adicionar(void (*preencher)(TNFe&), int n = 0)
    {
        NotaFiscal& nota = teste().adicionar(preencher);
        nota.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        nota.NFe().Ide.nNF = n > 0 ? n : teste().notas().Count();
        return nota;
    }

    // The reply to the next batch, made from the enviNFe received.
    void responderLote(std::function<QString(const QString& enviNFe)> f)
    {
        sefaz().enfileirar(LOTE, ScriptedSefaz::Resposta::gerada([f](const ScriptedSefaz::Pedido& p) {
            return f(QString::fromUtf8(p.mensagem)).toUtf8();
        }));
    }
    // The reply to the next receipt query, made from the last enviNFe received.
    void responderRecibo(std::function<QString(const QString& enviNFe)> f)
    {
        ScriptedSefaz* s = &sefaz();
        s->enfileirar(RECIBO, ScriptedSefaz::Resposta::gerada([s, f](const ScriptedSefaz::Pedido&) {
            const QList<ScriptedSefaz::Pedido> lotes = s->pedidos(LOTE);
            return f(lotes.isEmpty() ? QString() : QString::fromUtf8(lotes.last().mensagem)).toUtf8();
        }));
    }
    void responderRecibo(int cStat, const QList<RespostasAutorizacaoTeste::TProtocoloResposta>& protocolos = {})
    {
        responderRecibo([cStat, protocolos](const QString& lote) {
            return RespostasAutorizacaoTeste::RetConsReciNFe(lote, cStat, protocolos);
        });
    }

    // The message of a request saved as test-output/authorisation/<name>; its path.
    static QString salvarPedido(const QString& nome, const QByteArray& mensagem)
    {
        return GravarSaidaTeste(QStringLiteral("authorisation"), nome, mensagem);
    }

    // xmllint --noout --schema of the shipped package on a saved request.
    static void conferirEsquema(const QString& caminho, const QString& esquema)
    {
        const ToolResult r = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                                  PastaEsquemasNFe() + u'/' + esquema, caminho});
        EXPECT_TRUE(r.ok()) << caminho.toStdString() << ": " << r.errors.constData();
    }

    // The text of the raised failure, or "(nenhuma)".
    template <class F>
    static QString falha(F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("(nenhuma)");
    }
};
