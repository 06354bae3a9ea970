-- ConsultaIxo: installation-wide statistics database VL_ESTADISTICAS, SQL Server version.
-- Settings shared by every company of the installation (the command time-out among them),
-- read by CfgVL and written by GrabaCfgVL. Run it inside the database VL_ESTADISTICAS:
--   sqlcmd -S <server> -d VL_ESTADISTICAS -E -i estadisticas.sql
-- Same table as sql/sqlite/estadisticas.sql.

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

CREATE TABLE dbo.TA_CONFIGURACION (
    GRUPO           VARCHAR(50)   NOT NULL CONSTRAINT DF_TA_CONFIGURACION_GRUPO DEFAULT ('DATOS'),
    CLAVE           VARCHAR(100)  NOT NULL,
    VALOR           VARCHAR(1000) NULL,
    valoraux        VARCHAR(1000) NULL,
    PoliticaNegocio BIT NULL CONSTRAINT DF_TA_CONFIGURACION_PoliticaNegocio DEFAULT (0),
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (CLAVE, GRUPO)
);
GO
