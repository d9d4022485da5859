#pragma once

// The sale screen's side of the NFC-e service for tests and drivers, over the same point-of-sale
// module: ReabrirTabela (the sale read again by its id, its items
// opened) and the screen's NFC-e number. PrepararEngine sets the module's engine up as the
// screen does (certificate, NFC-e folders), trusting the test authority's root and reading the
// data root's services table.
//
//     TTelaVendaTeste tela(modulo, "CAIXA-01");
//     tela.Abrir(venda);
//     TNFCeService servico(modulo, tela.Tela());

#include <QDir>
#include <QString>

#include "core/TSistemaMensagens.h"
#include "fiscal/nfce/DiretoriosNFCe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/db/EditBuffer.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/DataRoot.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/IServicoNFCe.h"

class TTelaVendaTeste
{
public:
    TTelaVendaTeste(TModuloPDV& modulo, QString terminal) : FModulo(modulo), FTerminal(std::move(terminal)) {}

    // The sale becomes the current row of QryVenda, its items open.
    void Abrir(int venda)
    {
        FVenda = venda;
        ReabrirTabela();
    }
    void ReabrirTabela()
    {
        EditBuffer& v = *FModulo.QryVenda;
        if (v.isEditing())
            v.cancel();
        v.param(QStringLiteral("ID")).setInteger(FVenda);
        v.open();
        if (v.isEmpty()) {
            TSistemaMensagens::Erro(QStringLiteral("Venda não encontrada após reabrir tabela"), QStringLiteral("Erro"));
            return;
        }
        EditBuffer& i = *FModulo.QryVendaItem;
        i.param(QStringLiteral("ID")).setInteger(FVenda);
        i.open();
    }
    [[nodiscard]] ServicosPDV::TTelaVenda Tela()
    {
        ServicosPDV::TTelaVenda t;
        t.ReabrirTabela = [this] { ReabrirTabela(); };
        t.NumeroNFCe = [this] { return mNumeroNFCe; };
        t.DefinirNumeroNFCe = [this](int n) { mNumeroNFCe = n; };
        return t;
    }

    // The engine as the screen leaves it, for the data root's services table and CA.
    static void PrepararEngine(TModuloPDV& modulo, const QString& caPem)
    {
        modulo.SetCertificado();
        TConfiguracoesNFe& conf = modulo.FisNFe1().Configuracoes();
        const QStringList pastas = DiretoriosNFCe::Criar();
        conf.Arquivos().setPathSchemas(pastas.at(DiretoriosNFCe::Esquemas));
        conf.Arquivos().setPathInu(pastas.at(DiretoriosNFCe::Inutilizadas));
        conf.Arquivos().setPathNFe(pastas.at(DiretoriosNFCe::Geradas));
        conf.Arquivos().setPathEvento(pastas.at(DiretoriosNFCe::Eventos));
        conf.Arquivos().setPathSalvar(pastas.at(DiretoriosNFCe::Salvar));
        conf.WebServices().setArquivoCA(caPem);
        conf.WebServices().setTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
        conf.WebServices().setParams({});
        modulo.FisNFe1().CarregarTabelaServicos(false);
    }

    // The internet check of the terminal: a TCP port on 127.0.0.1 (0: nothing reachable).
    static void ApontarInternet(quint16 porta)
    {
        IniFile ini(DataRoot::path(QStringLiteral("config.ini")));
        ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), QStringLiteral("127.0.0.1"));
        ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), porta);
    }

    int mNumeroNFCe = 0;

private:
    TModuloPDV& FModulo;
    QString FTerminal;
    int FVenda = 0;
};
