#pragma once

// The NF-e engine's folders: where documents, voiding results and events are saved, and which
// of them are saved.

#include <QString>

#include "nfe/transmission/TArquivosConf.h"

class TArquivosConfNFe : public TArquivosConf
{
public:
    explicit TArquivosConfNFe(TConfiguracoes& AOwner);

    [[nodiscard]] bool EmissaoPathNFe() const { return FEmissaoPathNFe; }
    void setEmissaoPathNFe(bool v) { FEmissaoPathNFe = v; }
    [[nodiscard]] bool SalvarEvento() const { return FSalvarEvento; }
    void setSalvarEvento(bool v) { FSalvarEvento = v; }
    [[nodiscard]] bool SalvarApenasNFeProcessadas() const { return FSalvarApenasNFeProcessadas; }
    void setSalvarApenasNFeProcessadas(bool v) { FSalvarApenasNFeProcessadas = v; }
    [[nodiscard]] bool NormatizarMunicipios() const { return FNormatizarMunicipios; }
    void setNormatizarMunicipios(bool v) { FNormatizarMunicipios = v; }
    [[nodiscard]] const QString& PathNFe() const { return FPathNFe; }
    void setPathNFe(const QString& v) { FPathNFe = v; }
    [[nodiscard]] const QString& PathInu() const { return FPathInu; }
    void setPathInu(const QString& v) { FPathInu = v; }
    [[nodiscard]] const QString& PathEvento() const { return FPathEvento; }
    void setPathEvento(const QString& v) { FPathEvento = v; }
    [[nodiscard]] const QString& PathArquivoMunicipios() const { return FPathArquivoMunicipios; }
    void setPathArquivoMunicipios(const QString& v) { FPathArquivoMunicipios = v; }

    // Folder of NF-e and NFC-e files; Modelo 0 (the engine's model), 55 or 65.
    QString GetPathNFe(TDateTime Data = {}, const QString& CNPJ = {}, const QString& IE = {}, int Modelo = 0);
    // Folder of voiding results.
    QString GetPathInu(const QString& CNPJ = {}, const QString& IE = {}, const QString& AModelo = {});
    // Folder of event files; with AdicionarLiteral one more level names the event type.
    QString GetPathEvento(TFisTipoEvento tipoEvento, const QString& CNPJ = {}, const QString& IE = {},
                          TDateTime Data = {});

    void Assign(const TArquivosConf& Source) override;
    void GravarIni(IniFile& AIni) const override;
    void LerIni(const IniFile& AIni) override;

private:
    bool FEmissaoPathNFe = false;
    bool FSalvarEvento = false;
    bool FSalvarApenasNFeProcessadas = false;
    bool FNormatizarMunicipios = false;
    QString FPathNFe;
    QString FPathInu;
    QString FPathEvento;
    QString FPathArquivoMunicipios;
};
