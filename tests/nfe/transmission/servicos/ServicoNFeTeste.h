#pragma once

// The engine of the service tests: FisNFeTeste pointed at the scripted tax authority, state SP in
// homologation, with the log lines, the status changes and the messages shown recorded.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/RespostasSefazTeste.h"
#include "tests/support/ScriptedSefaz.h"

class ServicoNFeTeste
{
public:
    explicit ServicoNFeTeste(TnfModeloDF modelo = TnfModeloDF::moNFe) : FTeste(modelo)
    {
        conf().WebServices().setUF(QStringLiteral("SP"));
        nfe().OnGerarLog = [this](const QString& linha, bool& tratado) {
            logs.append(linha);
            tratado = tratarLog;
        };
        nfe().OnStatusChange = [this](TFisNFe& n) { estados.append(n.Status()); };
        nfe().OnExibirMensagem = [this](const QString& m) { exibidas.append(m); };
        (void)FTeste.sefaz();
    }

    [[nodiscard]] TFisNFe& nfe() const { return FTeste.nfe(); }
    [[nodiscard]] TConfiguracoesNFe& conf() const { return FTeste.nfe().Configuracoes(); }
    [[nodiscard]] ScriptedSefaz& sefaz() { return FTeste.sefaz(); }
    [[nodiscard]] FisNFeTeste& teste() { return FTeste; }
    [[nodiscard]] TNFeStatusServico& status() const { return nfe().WebServices().StatusServico(); }

    // File names in the save folder, sorted.
    [[nodiscard]] QStringList arquivos() const
    {
        return QDir(FTeste.pastaDocs()).entryList(QDir::Files, QDir::Name);
    }
    [[nodiscard]] QByteArray arquivo(const QString& nome) const
    {
        QFile f(FTeste.pastaDocs() + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The status reply, queued once.
    void responderStatus(const RetConsStatServTeste& r = {})
    {
        sefaz().enfileirar(QStringLiteral("NfeStatusServico"), ScriptedSefaz::Resposta::documento(r.xml()));
    }

    QStringList logs;
    QList<TStatusFisNFe> estados;
    QStringList exibidas;
    bool tratarLog = false;

private:
    FisNFeTeste FTeste;
};
